#include "swf/producer.h"

#include "io/replacefile.h"
#include "swf/bitwriter.h"
#include "swf/deflate.h"
#include "swf/error.h"
#include "swf/tags.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <stdexcept>

namespace swf {

// ---- SWFAction -------------------------------------------------------------

void SWFAction::PushString(const QString &text)
{
    assert(!awaitingGetUrlFlags_);
    actions_.push_back(Push{{text.toUtf8()}});
}

void SWFAction::SetVariable(const QString &name, const QString &value)
{
    assert(!awaitingGetUrlFlags_);
    // One push record for both strings: the same stack, three bytes less.
    actions_.push_back(Push{{name.toUtf8(), value.toUtf8()}});
    actions_.push_back(swf::SetVariable{});
}

void SWFAction::SetTarget(const QString &target)
{
    assert(!awaitingGetUrlFlags_);
    actions_.push_back(swf::SetTarget{target.toUtf8()});
}

void SWFAction::SingleAction(std::uint8_t code)
{
    if (awaitingGetUrlFlags_) {
        actions_.push_back(GetUrl2::fromFlags(code));
        awaitingGetUrlFlags_ = false;
        return;
    }
    if (code == static_cast<std::uint8_t>(ActionCode::GetUrl2)) {
        awaitingGetUrlFlags_ = true;
        return;
    }
    if (code >= FirstActionWithBody)
        throw std::invalid_argument("SingleAction: only ActionGetURL2 of the actions with a body is supported");
    actions_.push_back(PlainAction{code});
}

const std::vector<Action> &SWFAction::actions() const
{
    if (awaitingGetUrlFlags_)
        throw std::logic_error("SWFAction: ActionGetURL2 without its flag byte");
    return actions_;
}

// ---- SWFImage, SWFFrame ----------------------------------------------------

SWFImage::SWFImage(QPointF position, const QString &picturePath)
    : SWFObject(position, std::make_shared<const Picture>(loadPicture(picturePath)))
{
}

SWFFrame::SWFFrame(const SWFMovie &) {}

void SWFFrame::AddObject(const SWFObject &object, std::int32_t depth)
{
    if (depth < 1 || depth > 0xFFFF)
        throw std::invalid_argument("AddObject: depth must lie in 1..65535");
    placements_.push_back(
        Placement{object.picture(), object.position(), object.actions(), static_cast<std::uint16_t>(depth)});
}

// ---- SWFMovie --------------------------------------------------------------

SWFMovie::SWFMovie(std::int32_t width, std::int32_t height, double frameRate, Rgb background)
    : width_(width), height_(height), background_(background)
{
    // Only what the header's RECT can hold: a picture too large for players
    // is reported by SWFImage, naming the file.
    constexpr std::int32_t maxPixels = INT32_MAX / Twips::PerPixel;
    if (width < 0 || height < 0 || width > maxPixels || height > maxPixels)
        throw std::invalid_argument("SWFMovie: width and height must lie in 0..107374182 pixels");
    if (!(frameRate >= 0.0 && frameRate < 256.0))
        throw std::invalid_argument("SWFMovie: frame rate must lie in [0, 256)");
    frameRate_ = FrameRate::fromDouble(frameRate);
}

namespace {

QByteArray joined(const std::vector<QByteArray> &pieces)
{
    if (pieces.size() == 1)
        return pieces.front();
    qsizetype total = 0;
    for (const QByteArray &piece : pieces)
        total += piece.size();
    QByteArray out;
    out.reserve(total);
    for (const QByteArray &piece : pieces)
        out.append(piece);
    return out;
}

// The tags that show one placed object, its characters numbered from nextId;
// beforeActions is set where a button's tag starts, if it is not set yet.
void writePlacement(Pieces &out, const SWFFrame::Placement &placement, std::uint16_t &nextId,
                    qsizetype &beforeActions)
{
    const Picture &picture = *placement.picture;
    const std::uint16_t bitmapId = nextId++;
    if (const auto *jpeg = std::get_if<JpegPicture>(&picture.data)) {
        writeTag(out, DefineBitsJpeg2{bitmapId, jpeg->jpeg});
    } else {
        const auto &mapped = std::get<ColorMappedPicture>(picture.data);
        const auto width = static_cast<std::uint16_t>(picture.width);
        const auto height = static_cast<std::uint16_t>(picture.height);
        const auto colors = static_cast<std::uint16_t>(mapped.colorCount);
        if (mapped.transparent)
            writeTag(out, DefineBitsLossless2{bitmapId, width, height, colors, mapped.zlibData});
        else
            writeTag(out, DefineBitsLossless{bitmapId, width, height, colors, mapped.zlibData});
    }

    const Twips width = Twips::fromPixels(picture.width);
    const Twips height = Twips::fromPixels(picture.height);
    const std::uint16_t shapeId = nextId++;
    writeTag(out, DefineShape{shapeId, Rect{{}, width, {}, height}, bitmapId, Matrix::bitmapFill(),
                              rectangleEdges(width, height)});

    std::uint16_t placed = shapeId;
    if (!placement.actions.empty()) {
        if (beforeActions < 0)
            beforeActions = out.size();
        DefineButton2 button;
        button.id = nextId++;
        button.records.push_back(ButtonRecord{ButtonAllStates, shapeId, 1, Matrix::identity()});
        for (const SWFAction &action : placement.actions)
            button.actions.push_back(ButtonCondAction{conditionBits(action.condition()), action.encoded()});
        writeTag(out, button);
        placed = button.id;
    }
    writeTag(out, PlaceObject2{placement.depth, placed,
                               Matrix::translation(Twips::fromPixels(placement.position.x()),
                                                   Twips::fromPixels(placement.position.y()))});
}


} // namespace

std::vector<QByteArray> SWFMovie::uncompressedPieces(qsizetype *beforeActions) const
{
    Pieces out;
    QByteArray &header = out.tail();
    header.append("FWS");
    appendU8(header, Version);
    appendU32(header, 0); // FileLength, filled in below
    writeRect(header, Rect{{}, Twips::fromPixels(width_), {}, Twips::fromPixels(height_)});
    appendU16(header, frameRate_.fixed8_8);
    if (frames_.size() > 0xFFFF)
        throw std::invalid_argument("SWFMovie: at most 65535 frames");
    appendU16(header, static_cast<std::uint16_t>(frames_.size()));

    writeTag(out, FileAttributes{true});
    writeTag(out, SetBackgroundColor{background_});
    std::uint16_t nextId = 1;
    qsizetype firstButton = -1;
    for (const SWFFrame &frame : frames_) {
        for (const auto &placement : frame.placements())
            writePlacement(out, placement, nextId, firstButton);
        writeTag(out, ShowFrame{});
    }
    writeTag(out, End{});

    std::vector<QByteArray> pieces = out.finish();
    qsizetype total = 0;
    for (const QByteArray &piece : pieces)
        total += piece.size();
    if (total > 0xFFFFFFFFll)
        throw Error::formatLimit(QStringLiteral("The movie is too large for the SWF format"));
    const auto length = static_cast<std::uint32_t>(total);
    for (int i = 0; i < 4; ++i)
        pieces.front()[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    if (beforeActions)
        *beforeActions = firstButton < 0 ? total : firstButton;
    return pieces;
}

QByteArray SWFMovie::uncompressedBytes() const
{
    return joined(uncompressedPieces());
}

namespace {

// CWS: the same 8 header bytes (FileLength still the inflated size), then zlib.
QByteArray compressedFile(const QByteArray &header, const QByteArray &body)
{
    QByteArray packed;
    packed.reserve(8 + body.size());
    packed.append(header.constData(), 8);
    packed[0] = 'C';
    packed.append(body);
    return packed;
}

// Where the entropy-coded data of a JPEG's first scan starts: after SOI,
// each segment before it gives its length. The stream was checked when it
// was read; 0 where none is found.
qsizetype firstScanStart(const QByteArray &jpeg)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF)
            return 0;
        const unsigned char marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xFF) { // a fill byte
            ++at;
            continue;
        }
        at += 2 + ((qsizetype(static_cast<unsigned char>(jpeg[at + 2])) << 8) | static_cast<unsigned char>(jpeg[at + 3]));
        if (marker == 0xDA)
            return std::min(at, jpeg.size());
    }
    return 0;
}

// A large movie: a JPEG's scan packed as a sample of it shows pays, the
// rest at level 9 (a lossless bitmap's data, deflated already, stored), and
// deflated only where the whole is expected to come out smaller by more
// than the time is worth; else the pieces as they are, the picture's bytes
// not copied.
std::vector<QByteArray> largeFilePieces(std::vector<QByteArray> pieces, qsizetype total,
                                        const std::vector<const char *> &jpegs)
{
    std::vector<Stretch> stretches;
    QByteArray rest; // what goes at level 9, for the estimate
    qsizetype expected = 8 + 6;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const QByteArrayView piece = QByteArrayView(pieces[i]).sliced(i == 0 ? 8 : 0);
        const bool isJpeg = std::find(jpegs.begin(), jpegs.end(), pieces[i].constData()) != jpegs.end();
        const qsizetype scan = isJpeg ? firstScanStart(pieces[i]) : 0;
        if (scan > 0) {
            const QByteArrayView head = piece.first(scan);
            const QByteArrayView data = piece.sliced(scan);
            const PackingChoice choice = scanPacking(data);
            if (head.size() < CompressionTrialLimit) {
                stretches.push_back({head, Packing::Best});
                rest.append(head);
            } else {
                // Segments of megabytes before the scan are judged by a
                // sample, as the scan is, and not copied for the estimate.
                const PackingChoice headChoice = scanPacking(head);
                stretches.push_back({head, headChoice.packing});
                expected += headChoice.expectedBytes + headChoice.timePrice;
            }
            stretches.push_back({data, choice.packing});
            expected += choice.expectedBytes + choice.timePrice;
        } else if (piece.size() >= CompressionTrialLimit) {
            stretches.push_back({piece, Packing::Stored});
            expected += storedBytes(piece.size());
        } else {
            stretches.push_back({piece, Packing::Best});
            rest.append(piece);
        }
    }
    const QByteArray restDeflated = deflateBest(rest);
    if (restDeflated.isEmpty() || expected + restDeflated.size() - 6 >= total)
        return pieces;
    const QByteArray body = deflateStretches(stretches, expected + restDeflated.size());
    if (body.isEmpty() || 8 + body.size() >= total)
        return pieces;
    return {compressedFile(pieces.front(), body)};
}

} // namespace

std::vector<QByteArray> SWFMovie::filePieces() const
{
    qsizetype beforeActions = 0;
    std::vector<QByteArray> pieces = uncompressedPieces(&beforeActions);
    qsizetype total = 0;
    for (const QByteArray &piece : pieces)
        total += piece.size();
    if (total >= CompressionTrialLimit) {
        std::vector<const char *> jpegs;
        for (const SWFFrame &frame : frames_)
            for (const auto &placement : frame.placements())
                if (const auto *jpeg = std::get_if<JpegPicture>(&placement.picture->data))
                    jpegs.push_back(jpeg->jpeg.constData());
        return largeFilePieces(std::move(pieces), total, jpegs);
    }
    // The header's file length differs between buttons; deflate starts after it.
    const QByteArray plain = joined(pieces);
    const QByteArray body = deflateBestSharing(plain.mid(8), beforeActions - 8);
    if (body.isEmpty() || 8 + body.size() >= plain.size())
        return {plain};
    return {compressedFile(plain, body)};
}

QByteArray SWFMovie::bytes() const
{
    return joined(filePieces());
}

void SWFMovie::CreateMovie(const QString &path) const
{
    // Without waiting for the disk, which made a button take three times as
    // long as copying its picture; file systems that delay allocation flush
    // a file renamed over another one by themselves.
    tollendar::replaceFile(path, filePieces(), tollendar::WaitForDisk::No);
}

} // namespace swf
