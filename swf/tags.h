#pragma once

#include "swf/codes.h"
#include "swf/units.h"

#include <QByteArray>

#include <cstdint>
#include <variant>
#include <vector>

namespace swf {

// The longest body a short tag header can announce.
inline constexpr int ShortTagMaxLength = LongTagLength - 1;

enum class HeaderForm {
    Shortest, // short when the body fits, long otherwise
    Long,     // players expect bitmap tags in the long form whatever their size
};

// Appends the record header of a tag with a body of `length` bytes.
void writeTagHeader(QByteArray &out, TagCode code, std::uint32_t length, HeaderForm form);

struct FileAttributes {
    bool useNetwork = true; // a local file may still open web addresses
};

struct SetBackgroundColor {
    Rgb color;
};

// A complete JPEG stream (SOI to EOI) with its own tables.
struct DefineBitsJpeg2 {
    std::uint16_t id = 0;
    QByteArray jpeg;
};

// 8-bit colour-mapped: zlibData holds the colour table followed by the
// pixel indices, rows padded to a multiple of 4 bytes. The two tags differ
// only in the table: RGB entries in DefineBitsLossless, RGBA (premultiplied)
// in DefineBitsLossless2.
template <TagCode Code>
struct ColorMappedBitmap {
    std::uint16_t id = 0;
    std::uint16_t width = 0, height = 0;
    std::uint16_t colorCount = 0; // 1 to 256
    QByteArray zlibData;

    static constexpr std::uint8_t ColorMapped8 = 3;
};
using DefineBitsLossless = ColorMappedBitmap<TagCode::DefineBitsLossless>;
using DefineBitsLossless2 = ColorMappedBitmap<TagCode::DefineBitsLossless2>;

// A straight edge, relative to the pen.
struct StraightEdge {
    std::int32_t dx = 0, dy = 0; // twips; at most one of them non-zero here
};

// The longest straight edge the format holds: its deltas are at most 17-bit
// signed fields.
inline constexpr std::int32_t MaxEdgeTwips = 65535;

// The outline of a width x height twips rectangle from the origin, clockwise,
// every edge split so that none is longer than MaxEdgeTwips.
[[nodiscard]] std::vector<StraightEdge> rectangleEdges(Twips width, Twips height);

// A rectangle from the origin filled with a clipped bitmap at one bitmap pixel
// per pixel, no outline.
struct DefineShape {
    std::uint16_t id = 0;
    Rect bounds;
    std::uint16_t bitmapId = 0;
    Matrix fillMatrix = Matrix::bitmapFill();
    std::vector<StraightEdge> edges;

    static constexpr std::uint8_t ClippedBitmapFill = 0x41;
};

// Bits of BUTTONRECORD's state byte.
enum ButtonState : std::uint8_t {
    ButtonUp = 0x01,
    ButtonOver = 0x02,
    ButtonDown = 0x04,
    ButtonHitTest = 0x08,
    ButtonAllStates = 0x0F,
};

struct ButtonRecord {
    std::uint8_t states = ButtonAllStates;
    std::uint16_t characterId = 0;
    std::uint16_t depth = 1;
    Matrix matrix;
};

// BUTTONCONDACTION: the condition bits as players read them, a 16-bit
// little-endian field, and the encoded action list (ending with ActionEndFlag).
struct ButtonCondAction {
    std::uint16_t conditions = 0;
    QByteArray actions;
};

struct DefineButton2 {
    std::uint16_t id = 0;
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;
    std::vector<ButtonCondAction> actions;
};

struct PlaceObject2 {
    std::uint16_t depth = 1;
    std::uint16_t characterId = 0;
    Matrix matrix;
};

struct ShowFrame {};
struct End {};

using Tag = std::variant<FileAttributes, SetBackgroundColor, DefineBitsJpeg2, DefineBitsLossless, DefineBitsLossless2,
                         DefineShape, DefineButton2, PlaceObject2, ShowFrame, End>;

void writeTag(QByteArray &out, const Tag &tag);

// A file as a list of pieces, so that a large bitmap is written from the
// picture's own bytes instead of being copied into one buffer.
class Pieces {
public:
    // The piece being written to.
    [[nodiscard]] QByteArray &tail() { return tail_; }
    // Ends the current piece and adds bytes as a piece of their own (shared, not copied).
    void appendShared(const QByteArray &bytes);
    // All pieces, the current one included.
    [[nodiscard]] std::vector<QByteArray> finish();
    // Bytes written so far.
    [[nodiscard]] qsizetype size() const { return doneBytes_ + tail_.size(); }

private:
    std::vector<QByteArray> done_;
    qsizetype doneBytes_ = 0;
    QByteArray tail_;
};

// As writeTag above; a bitmap's data becomes a piece of its own.
void writeTag(Pieces &out, const Tag &tag);

} // namespace swf
