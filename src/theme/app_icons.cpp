/*
 * Draws icon glyphs with a raw font read from the resource, without going through the font
 * database. Each drawing ends in paint, which places a glyph run by hand or, without a carried
 * font, draws text in the installed icon family; icon runs paint on pixmaps of its own. Loaded
 * fonts stay in function statics without a lock, so calls belong on the GUI thread.
 */
#include "theme/app_icons.h"

#include "theme/app_fonts.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QResource>

namespace appIcons {

namespace {

const QString kCarriedFont = QString::fromLatin1(appFonts::carriedFontFolder) +
                             QStringLiteral("/materialdesignicons-webfont.ttf");

// The carried font at each pixel size drawn so far; invalid when the program carries none.
const QRawFont& carriedFont(int pixelSize)
{
    // Loaded once, and a missing resource is remembered as an invalid font. The 16 is only a
    // starting size, since each copy below gets the size asked for.
    static const QRawFont base = [] {
        const QResource resource(kCarriedFont);
        if (!resource.isValid()) {
            return QRawFont();
        }
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                          qsizetype(resource.size()))
                : resource.uncompressedData();
        return QRawFont(data, 16);
    }();
    static QHash<int, QRawFont> sized;
    if (!base.isValid()) {
        return base;
    }
    auto it = sized.find(pixelSize);
    if (it == sized.end()) {
        QRawFont font = base;
        font.setPixelSize(pixelSize);
        it = sized.insert(pixelSize, font);
    }
    // The reference points into the hash, where inserting another size may move the entry, so
    // finish with it before asking for a different size.
    return *it;
}

} // namespace

bool carried()
{
    return carriedFont(16).isValid();
}

bool hasGlyph(Glyph glyph)
{
    const QRawFont& font = carriedFont(16);
    return font.isValid() && font.supportsCharacter(uint(glyph));
}

QString text(Glyph glyph)
{
    return QString::fromUcs4(&glyph, 1);
}

void paint(QPainter& painter, const QRectF& box, Glyph glyph, const QColor& color, double pixelSize)
{
    // 17.5 becomes 18 and 0.3 becomes 1; a font needs a pixel size above 0.
    const int size = qMax(1, qRound(pixelSize));
    const QRawFont& font = carriedFont(size);
    painter.save();
    painter.setPen(color);
    if (font.isValid()) {
        // Centred like a line of text: the advance across, ascent and descent down.
        const QList<quint32> indexes = font.glyphIndexesForString(text(glyph));
        const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
        const double width = advances.isEmpty() ? 0.0 : advances.first().x();
        const double height = font.ascent() + font.descent();
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(indexes);
        run.setPositions(QList<QPointF>(indexes.size(), QPointF()));
        // Glyphs are placed by their baseline: in a box 40 high from top 0, an ascent of 18 and
        // descent of 2 leave 10 above and put the baseline at 28.
        painter.drawGlyphRun(QPointF(box.left() + (box.width() - width) / 2,
                                     box.top() + (box.height() - height) / 2 + font.ascent()),
                             run);
    } else {
        QFont fallback(appFonts::iconFamily());
        fallback.setPixelSize(size);
        // Keeps Qt from borrowing the character from another font, where a private-use code point
        // can show an unrelated picture.
        fallback.setStyleStrategy(QFont::NoFontMerging);
        painter.setFont(fallback);
        painter.drawText(box, Qt::AlignCenter, text(glyph));
    }
    painter.restore();
}

QIcon icon(Glyph glyph, const QColor& color, int size)
{
    QIcon result;
    // A size of 18 gives pixmaps of 18 and 36 device pixels. The device pixel ratio keeps the
    // painter in logical units, so the same box fits both.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter, QRectF(0, 0, size, size), glyph, color, size);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace appIcons
