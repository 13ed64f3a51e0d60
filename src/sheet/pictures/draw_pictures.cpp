// Draws the pictures the icon tool carries: the handset's menu screen in two styles and the
// cursor frame. The BMP files it writes are kept in the repository, so that building the
// program does not depend on how fonts render; README.md says how to run it.

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kScreenWidth = 132;
constexpr int kScreenHeight = 163;
constexpr int kColumns = 3;
constexpr int kRows = 4;
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 36;
constexpr int kIconLeft = 7;
constexpr int kIconWidth = 38;
constexpr int kIconHeight = 25;
constexpr int kLabelHeight = 10;
constexpr int kSoftKeyTop = 147;
// The ink of these sizes stays within the 10 rows of a label box and the soft-key bar.
constexpr int kMenuLabelPixels = 11;
constexpr int kSoftKeyLabelPixels = 12;

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kLightGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);
const QColor kBarGrey(64, 64, 64);

// Short enough to fit the 38-pixel label boxes at the label font size.
const std::array<const char*, kColumns* kRows> kMenuLabels = {
    "電話帳", "メール", "ウェブ",  //
    "カメラ", "アプリ", "データ",  //
    "ゲーム", "着信音", "画面",    //
    "時計",   "ツール", "設定",
};

// Where the label of a menu entry goes: under the icon the program draws at (40c+7, 36r).
QRect LabelBox(int column, int row) {
    return {kCellWidth * column + kIconLeft, kCellHeight * row + kIconHeight, kIconWidth, kLabelHeight};
}

// A stand-in font would draw other pictures, so a missing IPA Gothic is an error.
QFont LabelFont(int pixelSize) {
    QFont font;
    font.setFamilies(QStringList{"IPAGothic"});
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    if (QFontInfo(font).family() != "IPAGothic") {
        throw std::runtime_error("the IPAGothic font is missing (Debian package fonts-ipafont-gothic)");
    }
    return font;
}

QImage BlankImage(int width, int height, const QColor& color) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(color);
    return image;
}

// How much of a pixel the smoothed glyph must cover to count as ink: a third keeps the thin
// strokes that unsmoothed rendering drops at this size, without bleeding strokes together.
constexpr int kInkBelowGrey = 170;

// The text in black on white, smoothed, in a canvas larger than the text can be.
QImage RenderCoverage(const QString& text, const QFont& font) {
    const int size = font.pixelSize();
    QImage coverage = BlankImage(size * 6, size * 2, kWhite);
    QPainter painter(&coverage);
    painter.setFont(font);
    painter.setPen(kBlack);
    painter.drawText(0, size * 3 / 2, text);
    return coverage;
}

bool IsInk(const QImage& coverage, int x, int y) { return qGray(coverage.pixel(x, y)) < kInkBelowGrey; }

QRect InkBounds(const QImage& coverage) {
    QRect bounds;
    for (int y = 0; y < coverage.height(); ++y) {
        for (int x = 0; x < coverage.width(); ++x) {
            if (IsInk(coverage, x, y)) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Copies the ink of source, a rectangle of coverage, into the middle of box.
void DrawInk(QImage& image, const QImage& coverage, const QRect& source, const QRect& box, const QColor& color) {
    const QPoint offset = box.topLeft() - source.topLeft() +
                          QPoint((box.width() - source.width()) / 2, (box.height() - source.height()) / 2);
    for (int y = source.top(); y <= source.bottom(); ++y) {
        for (int x = source.left(); x <= source.right(); ++x) {
            if (IsInk(coverage, x, y)) image.setPixelColor(QPoint(x, y) + offset, color);
        }
    }
}

// Pixel-exact labels that share one baseline: each is centred across its box, and the ink of
// all of them together is centred down the boxes. A label that does not fit is an error.
void DrawLabels(QImage& image, const QStringList& texts, const std::vector<QRect>& boxes, const QFont& font,
                const QColor& color) {
    std::vector<QImage> coverages;
    QRect allInk;
    for (const QString& text : texts) {
        coverages.push_back(RenderCoverage(text, font));
        allInk |= InkBounds(coverages.back());
    }
    for (std::size_t index = 0; index < boxes.size(); ++index) {
        const QRect ownInk = InkBounds(coverages[index]);
        const QRect source(ownInk.left(), allInk.top(), ownInk.width(), allInk.height());
        if (source.width() > boxes[index].width() || source.height() > boxes[index].height()) {
            throw std::runtime_error("label does not fit its box: " + texts[index].toStdString());
        }
        DrawInk(image, coverages[index], source, boxes[index], color);
    }
}

void DrawMenuLabels(QImage& image, const QColor& color) {
    QStringList texts;
    std::vector<QRect> boxes;
    for (int index = 0; index < kColumns * kRows; ++index) {
        texts << QString::fromUtf8(kMenuLabels[index]);
        boxes.push_back(LabelBox(index % kColumns, index / kColumns));
    }
    DrawLabels(image, texts, boxes, LabelFont(kMenuLabelPixels), color);
}

// Dark grey with a lighter edge on top; the middle key, the one that selects, has an outline.
void DrawSoftKeyBar(QImage& image) {
    const int barHeight = kScreenHeight - kSoftKeyTop;
    const int keyWidth = kScreenWidth / 3;
    std::vector<QRect> keys;
    keys.reserve(3);
    for (int index = 0; index < 3; ++index) {
        keys.emplace_back(keyWidth * index, kSoftKeyTop + 2, keyWidth, barHeight - 3);
    }
    {
        QPainter painter(&image);
        painter.fillRect(0, kSoftKeyTop, kScreenWidth, barHeight, kBarGrey);
        painter.fillRect(0, kSoftKeyTop, kScreenWidth, 1, kDarkGrey);
        painter.setPen(kLightGrey);
        painter.drawRoundedRect(keys[1].adjusted(4, -1, -5, 0), 3, 3);
    }
    DrawLabels(image, QString::fromUtf8("戻る 選択 機能").split(' '), keys, LabelFont(kSoftKeyLabelPixels), kWhite);
}

// Light style: a band per menu row, white and light grey in turn.
void DrawStandardBackground(QImage& image) {
    QPainter painter(&image);
    for (int row = 0; row < kRows; ++row) {
        // The last band reaches down to the soft-key bar.
        const int height = row == kRows - 1 ? kSoftKeyTop - row * kCellHeight : kCellHeight;
        painter.fillRect(0, row * kCellHeight, kScreenWidth, height, row % 2 == 1 ? kLightGrey : kWhite);
    }
}

bool InLabelBox(int x, int y) {
    const QRect cell = LabelBox(x / kCellWidth, y / kCellHeight);
    return x < kCellWidth * kColumns && y < kCellHeight * kRows && cell.contains(x, y);
}

// Dark style: grey dots on black in a diamond grid, left out behind the labels so that
// they stay readable.
void DrawAbstractBackground(QImage& image) {
    constexpr int kDotSpacing = 4;
    for (int y = 1; y < kSoftKeyTop; y += kDotSpacing) {
        const int shift = (y / kDotSpacing) % 2 == 0 ? 0 : kDotSpacing / 2;
        for (int x = 1 + shift; x < kScreenWidth; x += kDotSpacing) {
            if (!InLabelBox(x, y)) image.setPixelColor(x, y, kDarkGrey);
        }
    }
}

QImage DrawScreen(void (*drawBackground)(QImage&), const QColor& fill, const QColor& labelColor) {
    QImage image = BlankImage(kScreenWidth, kScreenHeight, fill);
    drawBackground(image);
    DrawMenuLabels(image, labelColor);
    DrawSoftKeyBar(image);
    return image;
}

// One ring of the bevel: light along the top and left, dark along the bottom and right.
void DrawBevelRing(QImage& image, int inset) {
    const int right = image.width() - 1 - inset;
    const int bottom = image.height() - 1 - inset;
    for (int x = inset; x <= right; ++x) {
        image.setPixelColor(x, inset, kLightGrey);
        image.setPixelColor(x, bottom, kDarkGrey);
    }
    for (int y = inset; y <= bottom; ++y) {
        image.setPixelColor(inset, y, kLightGrey);
        image.setPixelColor(right, y, kDarkGrey);
    }
}

// A raised white plate: the big icon goes into (2,2)-(56,39); a thin rule sets the label
// plate below it apart.
QImage DrawCursor() {
    constexpr int kWidth = 58;
    constexpr int kHeight = 55;
    constexpr int kIconBottom = 39;
    QImage image = BlankImage(kWidth, kHeight, kWhite);
    DrawBevelRing(image, 0);
    DrawBevelRing(image, 1);
    for (int x = 4; x < kWidth - 4; ++x) image.setPixelColor(x, kIconBottom, kLightGrey);
    return image;
}

bool Save(const QImage& image, const QString& directory, const char* name) {
    const QString fileName = directory + "/" + name;
    if (image.save(fileName, "BMP")) return true;
    std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(fileName));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    try {
        const bool saved = Save(DrawScreen(DrawStandardBackground, kWhite, kBlack), directory, "standard.bmp") &&
                           Save(DrawScreen(DrawAbstractBackground, kBlack, kWhite), directory, "abstract.bmp") &&
                           Save(DrawCursor(), directory, "cursor.bmp");
        return saved ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "draw_pictures: %s\n", error.what());
        return 1;
    }
}
