/*
 * Checks that QImage decodes every format TBitmap writes into the same picture. Each case is saved
 * to a temporary file, loaded by Qt and compared pixel by pixel. Each channel is compared only in
 * the top bits KeptBits gives, since 15- and 16-bit files hold no more than those.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "platform/bitmap.h"
#include "platform/bitmap_fixtures.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::DistinctPalette;
using testing::FillPattern;
using testing::MakeBitmap;

// Qt widens 5- and 6-bit channels without repeating their top bits, so for 15 and 16 bits the
// colours agree in the bits the file holds.
int KeptBits(TPixelFormat format, int channel) {
    // Channels follow the arrays below: 0 red, 1 green, 2 blue, and only green in pf16bit keeps 6
    // bits. A shift of 8 − 5 = 3 makes 0xF8 and 0xFF compare equal.
    if (format == pf15bit) return 5;
    if (format == pf16bit) return channel == 1 ? 6 : 5;
    return 8;
}

TEST(BmpFileInQt, QtReadsEveryWrittenFormatWithTheSameColours) {
    struct Case {
        TPixelFormat format;
        int paletteSize;
    };
    const Case cases[] = {{pf1bit, 2},  {pf4bit, 16}, {pf4bit, 6},  {pf8bit, 256}, {pf8bit, 30},
                          {pf15bit, 0}, {pf16bit, 0}, {pf24bit, 0}, {pf32bit, 0}};
    testing::TempDir dir;
    for (const Case& c : cases) {
        TBitmap bitmap;
        MakeBitmap(bitmap, c.format, 11, 6, c.paletteSize > 0 ? DistinctPalette(c.paletteSize) : nullptr);
        FillPattern(bitmap);
        const std::string fileName =
            dir.File("f" + std::to_string(c.format) + "_" + std::to_string(c.paletteSize) + ".bmp");
        bitmap.SaveToFile(fileName);
        const QImage image(QString::fromStdString(fileName));
        ASSERT_FALSE(image.isNull()) << c.format;
        ASSERT_EQ(image.width(), 11);
        ASSERT_EQ(image.height(), 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 11; ++x) {
                const QRgb qt = image.pixel(x, y);
                const TColor ours = bitmap.Canvas().Pixel(x, y);
                const int theirs[] = {qRed(qt), qGreen(qt), qBlue(qt)};
                const int mine[] = {GetRValue(ours), GetGValue(ours), GetBValue(ours)};
                for (int channel = 0; channel < 3; ++channel) {
                    const int shift = 8 - KeptBits(c.format, channel);
                    EXPECT_EQ(theirs[channel] >> shift, mine[channel] >> shift)
                        << c.format << " at " << x << "," << y << " channel " << channel;
                }
            }
    }
}

}  // namespace
}  // namespace norvaldi
