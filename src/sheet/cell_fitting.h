#pragma once

#include "platform/bitmap.h"
#include "platform/color.h"

namespace norvaldi {

// Putting a picture of any size, with or without alpha, into a sheet cell.

// How a picture of another size than its cell is sized to it. A picture of the cell's own size
// is placed unchanged in every one.
enum class TSizing {
    Fit,       // aspect kept, the whole picture inside the cell, centred; padding around it
    Fill,      // aspect kept, the cell covered, the overflow cropped evenly from both sides
    Stretch,   // to the cell's size, aspect ignored
    PixelArt,  // enlarged by the largest whole factor that fits, every pixel repeated, padded as
               // Fit; a picture larger than its cell is reduced as Fit reduces it
};

// Where a picture goes in its cell: the part of the cell it covers (the rest is padding), in
// cell coordinates, and the part of the picture that is shown there, in picture pixels.
struct TCellLayout {
    TRect content;
    double sourceLeft = 0;
    double sourceTop = 0;
    double sourceWidth = 0;
    double sourceHeight = 0;
    int repeat = 0;  // pixel art: each picture pixel becomes repeat x repeat pixels; else 0
};

TCellLayout LayOutPicture(int pictureWidth, int pictureHeight, int cellWidth, int cellHeight, TSizing sizing);

// The colours a cell is painted with.
struct TCellColours {
    TColor transColor = clNone;   // the sheet's transparent colour (RGB), or none
    TColor background = clWhite;  // what shows through partly transparent pixels
};

// A picture as it was loaded: its image and, when the file had alpha, the alpha bitmap beside
// it (8 bits, 255 - alpha, the image's size).
struct TCellPicture {
    const TBitmap* image = nullptr;
    const TBitmap* alpha = nullptr;
};

// Paints picture into cell of a 24-bit sheet, laid out as sizing says.
//
// Transparency: a pixel is transparent as the picture's alpha says; a picture without alpha has
// transparent pixels only where it has its own transparent colour or, when the sheet has one,
// the sheet's transparent colour. After resampling, a pixel with less than half alpha becomes
// the sheet's transparent colour (or the background colour when the sheet has none), as does
// the padding; every other pixel is composited over the background colour. Such an opaque
// pixel that comes out exactly as the sheet's transparent colour is moved to a neighbouring
// colour (NudgedOffTransparent), so that the handset never hides it.
void PaintCell(TBitmap& sheet, const TRect& cell, const TCellPicture& picture, TSizing sizing,
               const TCellColours& colours);

// The colour next to colour whose blue differs by one step, towards the middle: blue is the
// channel the eye tells least.
TColor NudgedOffTransparent(TColor colour);

}  // namespace norvaldi
