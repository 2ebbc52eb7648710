/*
 * Names the icon glyphs by code point and declares the functions that draw them. A caller passes a
 * constant to paint when it has a painter at hand, or to icon when a widget wants a ready QIcon;
 * both turn the code point into text on the way to the font. Glyph is an alias and not a type of
 * its own, so the compiler accepts any char32_t, and hasGlyph is the way to find out whether the
 * carried font can show a value.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

// Enough for the reference that paint takes, so code that only needs the constants does not pull
// in the painter header; callers of paint include it themselves.
class QPainter;

// Glyphs of the Material Design Icons font (the release the program carries), drawn in any
// colour and size. Code points lie above U+FFFF, so a glyph is a char32_t. The carried font is
// drawn straight from its resource, so an older release installed on the system under the same
// family name never takes its place.
namespace appIcons {

using Glyph = char32_t;

// In UTF-16 this takes two units: 0xF0004 less 0x10000 is 0xE0004, whose upper bits give 0xDB80
// and lower ten bits 0xDC04. A single QChar therefore cannot hold a glyph, and the length of its
// text is 2.
inline constexpr Glyph account = 0xF0004;
// The list is sorted by name and not by value: this code point is far above the next one, 0xF000F.
// Look for a glyph by its name, and do not read a range of code points from neighbouring lines.
inline constexpr Glyph accountLockOutline = 0xF115F;
inline constexpr Glyph accountMultipleOutline = 0xF000F;
inline constexpr Glyph accountOutline = 0xF0013;
inline constexpr Glyph alertCircleOutline = 0xF05D6;
inline constexpr Glyph android = 0xF0032;
inline constexpr Glyph apple = 0xF0035;
inline constexpr Glyph arrowExpand = 0xF0616;
inline constexpr Glyph arrowLeft = 0xF004D;
inline constexpr Glyph bookmarkOutline = 0xF00C3;
inline constexpr Glyph cardTextOutline = 0xF0B78;
inline constexpr Glyph chartBar = 0xF0128;
inline constexpr Glyph chatOutline = 0xF0EDE;
inline constexpr Glyph check = 0xF012C;
inline constexpr Glyph checkCircle = 0xF05E0;
inline constexpr Glyph checkCircleOutline = 0xF05E1;
// The double chevrons are three apart, 0xF013C and 0xF013F, while the four single ones that follow
// are consecutive. Name the direction wanted instead of adding an offset.
inline constexpr Glyph chevronDoubleDown = 0xF013C;
inline constexpr Glyph chevronDoubleUp = 0xF013F;
inline constexpr Glyph chevronDown = 0xF0140;
inline constexpr Glyph chevronLeft = 0xF0141;
inline constexpr Glyph chevronRight = 0xF0142;
inline constexpr Glyph chevronUp = 0xF0143;
inline constexpr Glyph circleMultipleOutline = 0xF0695;
inline constexpr Glyph clockOutline = 0xF0150;
inline constexpr Glyph close = 0xF0156;
inline constexpr Glyph commentOutline = 0xF0182;
inline constexpr Glyph commentPlusOutline = 0xF0183;
inline constexpr Glyph contentCopy = 0xF018F;
inline constexpr Glyph cookie = 0xF0198;
inline constexpr Glyph creation = 0xF0674;
// Carries a suffix because delete is a C++ keyword and cannot name a constant.
inline constexpr Glyph deleteIcon = 0xF01B4;
inline constexpr Glyph diceMultipleOutline = 0xF1156;
inline constexpr Glyph dotsHorizontal = 0xF01D8;
inline constexpr Glyph dotsVertical = 0xF01D9;
inline constexpr Glyph download = 0xF01DA;
inline constexpr Glyph earth = 0xF01E7;
inline constexpr Glyph email = 0xF01EE;
inline constexpr Glyph emailOutline = 0xF01F0;
inline constexpr Glyph emoticonOutline = 0xF01F2;
inline constexpr Glyph emoticonSadOutline = 0xF01F8;
inline constexpr Glyph eyeOff = 0xF0209;
// Not next to eyeOff in value (0xF0209), so a button that switches between the two must name both.
inline constexpr Glyph eyeOutline = 0xF06D0;
inline constexpr Glyph fileGifBox = 0xF0D78;
inline constexpr Glyph filter = 0xF0232;
inline constexpr Glyph filterOutline = 0xF0233;
inline constexpr Glyph flag = 0xF023B;
inline constexpr Glyph flagCheckered = 0xF023C;
inline constexpr Glyph flagOutline = 0xF023D;
inline constexpr Glyph flash = 0xF0241;
// The alignment glyphs leave a gap: centre is 0xF0260, left 0xF0262 and right 0xF0263. An index
// into an alignment enum cannot be added to the first one; map each case to its constant.
inline constexpr Glyph formatAlignCenter = 0xF0260;
inline constexpr Glyph formatAlignLeft = 0xF0262;
inline constexpr Glyph formatAlignRight = 0xF0263;
inline constexpr Glyph formatBold = 0xF0264;
inline constexpr Glyph formatClear = 0xF0265;
inline constexpr Glyph formatColorFill = 0xF0266;
inline constexpr Glyph formatColorText = 0xF069E;
inline constexpr Glyph formatHeader1 = 0xF026B;
inline constexpr Glyph formatHeader2 = 0xF026C;
inline constexpr Glyph formatIndentDecrease = 0xF0275;
inline constexpr Glyph formatIndentIncrease = 0xF0276;
inline constexpr Glyph formatItalic = 0xF0277;
inline constexpr Glyph formatListBulleted = 0xF0279;
inline constexpr Glyph formatListChecks = 0xF0756;
inline constexpr Glyph formatListNumbered = 0xF027B;
// The closing and opening quotes lie far apart, 0xF027E and 0xF0757, so neither can be derived
// from the other.
inline constexpr Glyph formatQuoteClose = 0xF027E;
inline constexpr Glyph formatQuoteOpen = 0xF0757;
inline constexpr Glyph formatStrikethroughVariant = 0xF0281;
inline constexpr Glyph formatUnderline = 0xF0287;
inline constexpr Glyph forum = 0xF028C;
// An outline form has no fixed distance from its filled form: forum is 0xF028C and this is
// 0xF0822, whereas flag and flagOutline are only two apart. A selected and an unselected state
// each need their own constant.
inline constexpr Glyph forumOutline = 0xF0822;
inline constexpr Glyph fullscreen = 0xF0293;
inline constexpr Glyph fullscreenExit = 0xF0294;
inline constexpr Glyph giftOutline = 0xF02A1;
inline constexpr Glyph helpCircleOutline = 0xF0625;
inline constexpr Glyph image = 0xF02E9;
inline constexpr Glyph imageBrokenVariant = 0xF02EE;
inline constexpr Glyph imageOutline = 0xF0976;
inline constexpr Glyph informationOutline = 0xF02FD;
inline constexpr Glyph lightbulb = 0xF0335;
inline constexpr Glyph lightbulbOutline = 0xF0336;
inline constexpr Glyph linkVariant = 0xF0339;
inline constexpr Glyph lock = 0xF033E;
inline constexpr Glyph login = 0xF0342;
inline constexpr Glyph magnify = 0xF0349;
inline constexpr Glyph magnifyRemoveOutline = 0xF120D;
inline constexpr Glyph minus = 0xF0374;
inline constexpr Glyph monitor = 0xF0379;
inline constexpr Glyph newBox = 0xF0394;
inline constexpr Glyph openInNew = 0xF03CC;
inline constexpr Glyph pageFirst = 0xF0600;
inline constexpr Glyph pageLast = 0xF0601;
// POSIX headers declare a global function pause(). The namespace keeps the two apart, but after
// "using namespace appIcons" the bare name would be ambiguous wherever such a header is included,
// so write appIcons::pause.
inline constexpr Glyph pause = 0xF03E4;
inline constexpr Glyph pencil = 0xF03EB;
inline constexpr Glyph pin = 0xF0403;
inline constexpr Glyph pinOutline = 0xF0931;
inline constexpr Glyph play = 0xF040A;
inline constexpr Glyph playCircleOutline = 0xF040D;
inline constexpr Glyph plus = 0xF0415;
inline constexpr Glyph poll = 0xF041F;
inline constexpr Glyph progressDownload = 0xF0997;
// The highest code point in the list. It becomes the surrogates 0xDB85 and 0xDCD8, so the first
// unit differs from that of account; code that looks for icons in text must not compare against
// one fixed first unit.
inline constexpr Glyph puzzleRemoveOutline = 0xF14D8;
inline constexpr Glyph redo = 0xF044E;
inline constexpr Glyph refresh = 0xF0450;
inline constexpr Glyph restart = 0xF0709;
// Shares its name with the global socket function send(), so it needs the appIcons:: prefix for
// the same reason as pause.
inline constexpr Glyph send = 0xF048A;
inline constexpr Glyph star = 0xF04CE;
inline constexpr Glyph starOutline = 0xF04D2;
// The plain names text, icon, paint, carried and all are taken by other declarations in this
// namespace, so no glyph constant can use them.
inline constexpr Glyph textSearch = 0xF13B8;
inline constexpr Glyph thumbDownOutline = 0xF0512;
inline constexpr Glyph thumbUp = 0xF0513;
inline constexpr Glyph thumbUpOutline = 0xF0514;
inline constexpr Glyph timerSand = 0xF051F;
inline constexpr Glyph undo = 0xF054C;
inline constexpr Glyph unfoldMoreHorizontal = 0xF054F;
inline constexpr Glyph update = 0xF06B0;
inline constexpr Glyph video = 0xF0567;
inline constexpr Glyph viewDashboard = 0xF056E;
inline constexpr Glyph viewDashboardOutline = 0xF0A1D;
inline constexpr Glyph viewGridOutline = 0xF11D9;
inline constexpr Glyph volumeHigh = 0xF057E;
inline constexpr Glyph volumeOff = 0xF0581;
inline constexpr Glyph vote = 0xF0A1F;
// A new constant must also be entered in the array below. Nothing ties the two together: a glyph
// left out still compiles and draws, but a check that walks the array passes over it.
inline constexpr Glyph voteOutline = 0xF0A20;

// Every glyph above, for checking the carried font.
inline constexpr Glyph all[] = {account,
                                accountLockOutline,
                                accountMultipleOutline,
                                accountOutline,
                                alertCircleOutline,
                                android,
                                apple,
                                arrowExpand,
                                arrowLeft,
                                bookmarkOutline,
                                cardTextOutline,
                                chartBar,
                                chatOutline,
                                check,
                                checkCircle,
                                checkCircleOutline,
                                chevronDoubleDown,
                                chevronDoubleUp,
                                chevronDown,
                                chevronLeft,
                                chevronRight,
                                chevronUp,
                                circleMultipleOutline,
                                clockOutline,
                                close,
                                commentOutline,
                                commentPlusOutline,
                                contentCopy,
                                cookie,
                                creation,
                                deleteIcon,
                                diceMultipleOutline,
                                dotsHorizontal,
                                dotsVertical,
                                download,
                                earth,
                                email,
                                emailOutline,
                                emoticonOutline,
                                emoticonSadOutline,
                                eyeOff,
                                eyeOutline,
                                fileGifBox,
                                filter,
                                filterOutline,
                                flag,
                                flagCheckered,
                                flagOutline,
                                flash,
                                formatAlignCenter,
                                formatAlignLeft,
                                formatAlignRight,
                                formatBold,
                                formatClear,
                                formatColorFill,
                                formatColorText,
                                formatHeader1,
                                formatHeader2,
                                formatIndentDecrease,
                                formatIndentIncrease,
                                formatItalic,
                                formatListBulleted,
                                formatListChecks,
                                formatListNumbered,
                                formatQuoteClose,
                                formatQuoteOpen,
                                formatStrikethroughVariant,
                                formatUnderline,
                                forum,
                                forumOutline,
                                fullscreen,
                                fullscreenExit,
                                giftOutline,
                                helpCircleOutline,
                                image,
                                imageBrokenVariant,
                                imageOutline,
                                informationOutline,
                                lightbulb,
                                lightbulbOutline,
                                linkVariant,
                                lock,
                                login,
                                magnify,
                                magnifyRemoveOutline,
                                minus,
                                monitor,
                                newBox,
                                openInNew,
                                pageFirst,
                                pageLast,
                                pause,
                                pencil,
                                pin,
                                pinOutline,
                                play,
                                playCircleOutline,
                                plus,
                                poll,
                                progressDownload,
                                puzzleRemoveOutline,
                                redo,
                                refresh,
                                restart,
                                send,
                                star,
                                starOutline,
                                textSearch,
                                thumbDownOutline,
                                thumbUp,
                                thumbUpOutline,
                                timerSand,
                                undo,
                                unfoldMoreHorizontal,
                                update,
                                video,
                                viewDashboard,
                                viewDashboardOutline,
                                viewGridOutline,
                                volumeHigh,
                                volumeOff,
                                vote,
                                voteOutline};

// Whether the program carries the icon font (builds without it, such as tests, draw the glyphs
// with an installed font of the same family, if any).
bool carried();
// Whether the carried font has the glyph.
bool hasGlyph(Glyph glyph);
// The glyph as text (a surrogate pair).
QString text(Glyph glyph);
// Draws the glyph centred in the box at the given pixel size.
void paint(QPainter& painter, const QRectF& box, Glyph glyph, const QColor& color,
           double pixelSize);
// The size is in logical pixels. The colour is painted into the pixmaps, so an icon does not
// follow a later change of theme or widget colour; ask for a new one then. The picture fills a
// square of the given size, and an icon shown at more than twice that size in device pixels has no
// sharper pixmap to draw on.
QIcon icon(Glyph glyph, const QColor& color, int size = 18);

} // namespace appIcons
