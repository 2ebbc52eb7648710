#pragma once

#include <QChar>
#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

// Glyphs of the Material Design Icons font, drawn in any colour and size.
namespace appIcons {

inline constexpr char16_t account = 0xF004;
inline constexpr char16_t accountOutline = 0xF013;
inline constexpr char16_t alertCircleOutline = 0xF5D6;
inline constexpr char16_t arrowLeft = 0xF04D;
inline constexpr char16_t autoFix = 0xF068;
inline constexpr char16_t backupRestore = 0xF06F;
inline constexpr char16_t chartBar = 0xF128;
inline constexpr char16_t check = 0xF12C;
inline constexpr char16_t chevronLeft = 0xF141;
inline constexpr char16_t chevronRight = 0xF142;
inline constexpr char16_t clock = 0xF150;
inline constexpr char16_t close = 0xF156;
inline constexpr char16_t commentMultipleOutline = 0xF181;
inline constexpr char16_t commentOutline = 0xF182;
inline constexpr char16_t commentTextOutline = 0xF189;
inline constexpr char16_t cookie = 0xF198;
inline constexpr char16_t deleteIcon = 0xF1C0;
inline constexpr char16_t email = 0xF1EE;
inline constexpr char16_t emailOutline = 0xF1F0;
inline constexpr char16_t eyeOff = 0xF209;
inline constexpr char16_t fileFind = 0xF21E;
inline constexpr char16_t fileImage = 0xF21F;
inline constexpr char16_t filmstrip = 0xF230;
inline constexpr char16_t flash = 0xF241;
inline constexpr char16_t forum = 0xF28C;
inline constexpr char16_t history = 0xF2DA;
inline constexpr char16_t imageBrokenVariant = 0xF2EE;
inline constexpr char16_t lock = 0xF33E;
inline constexpr char16_t login = 0xF342;
inline constexpr char16_t magnify = 0xF349;
inline constexpr char16_t magnifyMinus = 0xF34A;
inline constexpr char16_t newBox = 0xF394;
inline constexpr char16_t pageFirst = 0xF600;
inline constexpr char16_t pageLast = 0xF601;
inline constexpr char16_t pencil = 0xF3EB;
inline constexpr char16_t pin = 0xF403;
inline constexpr char16_t play = 0xF40A;
inline constexpr char16_t refresh = 0xF450;
inline constexpr char16_t thumbUpOutline = 0xF514;
inline constexpr char16_t timerSand = 0xF51F;
inline constexpr char16_t viewDashboard = 0xF56E;

QString fontFamily();
// Draws the glyph centred in the box at the given pixel size.
void paint(QPainter& painter, const QRectF& box, char16_t glyph, const QColor& color,
           double pixelSize);
QIcon icon(char16_t glyph, const QColor& color, int size = 18);

} // namespace appIcons
