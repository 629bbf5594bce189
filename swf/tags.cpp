/*
 * Turns tag structures into SWF bytes and cuts a rectangle's outline into edges the format can
 * hold. writeTag comes in two forms. The one for a QByteArray visits the tag with TagWriter and
 * joins everything in one buffer, while the one for Pieces sends the three bitmap tags through
 * writeBitmap and the rest to the growing tail. Pieces keeps output order: appendShared closes the
 * tail, adds the picture's bytes as their own piece and starts a new tail, and finish hands the
 * list over, so it comes last.
 */
#include "swf/tags.h"

#include "swf/bitwriter.h"
#include "swf/error.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace swf {

// The 16-bit word holds the code in its high bits and the length in its low ones. A length that
// doesn't fit, or HeaderForm::Long, puts the LongTagLength mark there instead and adds a 32-bit
// length, which TagWalk::walk reads back the same way. ShowFrame, code 1 with length 0, comes out
// as 0x0040.
void writeTagHeader(QByteArray &out, TagCode code, std::uint32_t length, HeaderForm form)
{
    const auto codeBits = static_cast<std::uint16_t>(static_cast<std::uint16_t>(code) << TagCodeShift);
    if (form == HeaderForm::Shortest && length <= ShortTagMaxLength) {
        appendU16(out, static_cast<std::uint16_t>(codeBits | length));
        return;
    }
    appendU16(out, static_cast<std::uint16_t>(codeBits | LongTagLength));
    appendU32(out, length);
}

namespace {

// The body into a buffer of its own, then the header from its length, then
// the body. Only small tags go this way; bitmaps go through writeBitmapTag.
template <typename WriteBody>
void writeTagWith(QByteArray &out, TagCode code, HeaderForm form, WriteBody &&writeBody)
{
    QByteArray body;
    writeBody(body);
    writeTagHeader(out, code, static_cast<std::uint32_t>(body.size()), form);
    out.append(body);
}

// A bitmap tag: its length follows from its fields, so the header and the
// fields go first and the picture's data follows as a piece of its own,
// shared with the picture, never copied.
void writeBitmapTag(Pieces &out, TagCode code, const QByteArray &fields, const QByteArray &data)
{
    // Summed at full width and checked first, because the header's length field has 32 bits and
    // the cast below would silently wrap a larger sum.
    const qsizetype length = fields.size() + data.size();
    if (length > 0xFFFFFFFFll)
        throw Error::formatLimit(QStringLiteral("A picture of the movie is too large for the SWF format"));
    // Header and fields must be in the tail before appendShared runs, since that call closes the
    // tail and puts the data right after it.
    writeTagHeader(out.tail(), code, static_cast<std::uint32_t>(length), HeaderForm::Long);
    out.tail().append(fields);
    out.appendShared(data);
}

void writeBitmap(Pieces &out, const DefineBitsJpeg2 &tag)
{
    QByteArray fields;
    appendU16(fields, tag.id);
    writeBitmapTag(out, TagCode::DefineBitsJpeg2, fields, tag.jpeg);
}

template <TagCode Code>
void writeBitmap(Pieces &out, const ColorMappedBitmap<Code> &tag)
{
    assert(tag.colorCount >= 1 && tag.colorCount <= 256);
    QByteArray fields;
    appendU16(fields, tag.id);
    appendU8(fields, ColorMappedBitmap<Code>::ColorMapped8);
    appendU16(fields, tag.width);
    appendU16(fields, tag.height);
    // Stored as one less than the count so that 256 colors fit in a byte: 256 is written as 255, 1
    // as 0.
    appendU8(fields, static_cast<std::uint8_t>(tag.colorCount - 1));
    writeBitmapTag(out, Code, fields, tag.zlibData);
}

// Edges are relative to the pen, which starts at (0, 0), so the list must lead back to its start
// for the fill to be closed.
void writeShapeRecords(QByteArray &out, const std::vector<StraightEdge> &edges)
{
    BitWriter bits(out);
    bits.writeUnsigned(1, 4); // NumFillBits: one fill style
    bits.writeUnsigned(0, 4); // NumLineBits: no line style

    // StyleChangeRecord: TypeFlag 0, StateNewStyles 0, StateLineStyle 0,
    // StateFillStyle1 1, StateFillStyle0 0, StateMoveTo 1
    bits.writeUnsigned(0b000101, 6);
    bits.writeUnsigned(1, 5); // MoveBits; the pen moves to (0, 0)
    bits.writeSigned(0, 1);
    bits.writeSigned(0, 1);
    bits.writeUnsigned(1, 1); // FillStyle1: the bitmap fill, on the right of a clockwise outline

    for (const StraightEdge &edge : edges) {
        // With GeneralLineFlag 0 a record carries a single delta, so an edge may run along one
        // axis only.
        assert(edge.dx == 0 || edge.dy == 0);
        const bool vertical = edge.dx == 0;
        const std::int32_t delta = vertical ? edge.dy : edge.dx;
        assert(std::abs(delta) <= MaxEdgeTwips);
        // The 4-bit field stores numBits - 2, which sets the floor of 2 and a ceiling of 17 bits.
        // A delta of 100 needs 8 bits with its sign, so 6 is written; a delta of 1 needs 2, so 0
        // is written.
        const int numBits = std::max(2, signedBitCount(delta));
        bits.writeUnsigned(1, 1); // TypeFlag: edge
        bits.writeUnsigned(1, 1); // StraightFlag
        bits.writeUnsigned(static_cast<std::uint32_t>(numBits - 2), 4);
        bits.writeUnsigned(0, 1); // GeneralLineFlag: horizontal or vertical
        bits.writeBit(vertical);  // VertLineFlag
        bits.writeSigned(delta, numBits);
    }
    bits.writeUnsigned(0, 6); // EndShapeRecord
}

// The states byte opens the record and must not be zero: a zero in that place is what ends the
// record list.
void writeButtonRecord(QByteArray &out, const ButtonRecord &record)
{
    appendU8(out, record.states); // no blend mode, no filter list
    appendU16(out, record.characterId);
    appendU16(out, record.depth);
    writeMatrix(out, record.matrix);
    // CXFORMWITHALPHA without add or multiply terms: HasAddTerms 0,
    // HasMultTerms 0, Nbits 0, padded
    appendU8(out, 0x00);
}

// A bitmap tag written into one buffer (tests, small movies): its pieces joined.
template <typename Bitmap>
void writeBitmapInto(QByteArray &out, const Bitmap &tag)
{
    // Here the picture's bytes are copied into out, unlike on the Pieces path.
    Pieces pieces;
    writeBitmap(pieces, tag);
    for (const QByteArray &piece : pieces.finish())
        out.append(piece);
}

// Visitor for Tag: std::visit needs a call operator for each alternative, so a new tag type needs
// its own here before this compiles.
struct TagWriter {
    QByteArray &out;

    void operator()(const FileAttributes &tag) const
    {
        writeTagWith(out, TagCode::FileAttributes, HeaderForm::Shortest, [&](QByteArray &body) {
            // A 32-bit flags field with the network bit lowest. The ActionScript 3 bit (0x08),
            // which the reader tests in the first byte, stays clear.
            appendU32(body, tag.useNetwork ? 0x01u : 0x00u);
        });
    }
    void operator()(const SetBackgroundColor &tag) const
    {
        writeTagWith(out, TagCode::SetBackgroundColor, HeaderForm::Shortest, [&](QByteArray &body) {
            appendU8(body, tag.color.r);
            appendU8(body, tag.color.g);
            appendU8(body, tag.color.b);
        });
    }
    void operator()(const DefineBitsJpeg2 &tag) const { writeBitmapInto(out, tag); }
    void operator()(const DefineBitsLossless &tag) const { writeBitmapInto(out, tag); }
    void operator()(const DefineBitsLossless2 &tag) const { writeBitmapInto(out, tag); }
    void operator()(const DefineShape &tag) const
    {
        writeTagWith(out, TagCode::DefineShape, HeaderForm::Shortest, [&](QByteArray &body) {
            appendU16(body, tag.id);
            writeRect(body, tag.bounds);
            // One fill style only; the shape records below select it by its index, 1.
            appendU8(body, 1); // FillStyleCount
            appendU8(body, DefineShape::ClippedBitmapFill);
            appendU16(body, tag.bitmapId);
            writeMatrix(body, tag.fillMatrix);
            appendU8(body, 0); // LineStyleCount
            writeShapeRecords(body, tag.edges);
        });
    }
    void operator()(const DefineButton2 &tag) const
    {
        writeTagWith(out, TagCode::DefineButton2, HeaderForm::Shortest, [&](QByteArray &body) {
            appendU16(body, tag.id);
            appendU8(body, tag.trackAsMenu ? 0x01 : 0x00);
            // The offset counts from this field, not from the start of the tag. The field sits at
            // 3, so if the records and their end byte bring the body to 30 bytes, 27 is stored.
            // Without actions it stays 0, which readDefineButton2 takes as no actions.
            const qsizetype offsetField = body.size();
            appendU16(body, 0); // ActionOffset, filled in below
            for (const ButtonRecord &record : tag.records)
                writeButtonRecord(body, record);
            appendU8(body, 0); // CharacterEndFlag
            if (!tag.actions.empty()) {
                const auto offset = static_cast<std::uint16_t>(body.size() - offsetField);
                body[offsetField] = static_cast<char>(offset & 0xFF);
                body[offsetField + 1] = static_cast<char>(offset >> 8);
            }
            for (std::size_t i = 0; i < tag.actions.size(); ++i) {
                const ButtonCondAction &condAction = tag.actions[i];
                const bool last = i + 1 == tag.actions.size();
                // The 4 covers the size and condition fields themselves: 10 bytes of actions give
                // 14. The last record writes 0 instead and runs to the end of the tag, so the
                // 16-bit limit doesn't apply to it.
                const qsizetype recordSize = 4 + condAction.actions.size();
                if (!last && recordSize > 0xFFFF)
                    throw Error::formatLimit(
                        QStringLiteral("An action list of the button is too long for the SWF format"));
                appendU16(body, last ? 0 : static_cast<std::uint16_t>(recordSize)); // CondActionSize
                appendU16(body, condAction.conditions);
                body.append(condAction.actions);
            }
        });
    }
    void operator()(const PlaceObject2 &tag) const
    {
        writeTagWith(out, TagCode::PlaceObject2, HeaderForm::Shortest, [&](QByteArray &body) {
            constexpr std::uint8_t HasMatrix = 0x04, HasCharacter = 0x02;
            // The move flag is left clear, so the tag places a new character at the depth instead
            // of changing one already there.
            appendU8(body, HasMatrix | HasCharacter);
            appendU16(body, tag.depth);
            appendU16(body, tag.characterId);
            writeMatrix(body, tag.matrix);
        });
    }
    void operator()(const ShowFrame &) const { writeTagHeader(out, TagCode::ShowFrame, 0, HeaderForm::Shortest); }
    void operator()(const End &) const { writeTagHeader(out, TagCode::End, 0, HeaderForm::Shortest); }
};

// Splits one side into the fewest edges within MaxEdgeTwips, rounding the count up. Were the limit
// 100, a length of 250 would give 3 pieces with base 83 and extra 1: 84, 83, 83. The pieces add up
// to the exact length, so opposite sides cancel out.
void appendSplit(std::vector<StraightEdge> &edges, std::int32_t length, bool vertical, int sign)
{
    // Zero length would make zero pieces and a division by zero below.
    if (length == 0)
        return;
    const std::int32_t pieces = (length + MaxEdgeTwips - 1) / MaxEdgeTwips;
    // Equal pieces; the first ones take the remainder.
    const std::int32_t base = length / pieces;
    const std::int32_t extra = length % pieces;
    for (std::int32_t i = 0; i < pieces; ++i) {
        const std::int32_t piece = sign * (base + (i < extra ? 1 : 0));
        edges.push_back(vertical ? StraightEdge{0, piece} : StraightEdge{piece, 0});
    }
}

} // namespace

// Right, down, left, up: clockwise with y pointing down, which keeps the inside on the right,
// where writeShapeRecords sets the fill. A zero width or height adds no edges for those sides.
std::vector<StraightEdge> rectangleEdges(Twips width, Twips height)
{
    assert(width.value >= 0 && height.value >= 0);
    std::vector<StraightEdge> edges;
    appendSplit(edges, width.value, false, +1);
    appendSplit(edges, height.value, true, +1);
    appendSplit(edges, width.value, false, -1);
    appendSplit(edges, height.value, true, -1);
    return edges;
}

void writeTag(QByteArray &out, const Tag &tag)
{
    std::visit(TagWriter{out}, tag);
}

// The tail goes in first so that earlier bytes stay ahead of the picture. Its size is counted
// before the move, after which it could no longer be relied on.
void Pieces::appendShared(const QByteArray &bytes)
{
    doneBytes_ += tail_.size() + bytes.size();
    done_.push_back(std::move(tail_));
    tail_ = QByteArray();
    done_.push_back(bytes);
}

// The tail is added even when empty. The list is moved out, so call this once, when nothing more
// is to be written.
std::vector<QByteArray> Pieces::finish()
{
    doneBytes_ += tail_.size();
    done_.push_back(std::move(tail_));
    tail_ = QByteArray();
    return std::move(done_);
}

// Tags other than bitmaps collect in the current tail, so a run of them between two pictures makes
// a single piece.
void writeTag(Pieces &out, const Tag &tag)
{
    if (const auto *jpeg = std::get_if<DefineBitsJpeg2>(&tag))
        writeBitmap(out, *jpeg);
    else if (const auto *opaque = std::get_if<DefineBitsLossless>(&tag))
        writeBitmap(out, *opaque);
    else if (const auto *lossless = std::get_if<DefineBitsLossless2>(&tag))
        writeBitmap(out, *lossless);
    else
        writeTag(out.tail(), tag);
}

} // namespace swf
