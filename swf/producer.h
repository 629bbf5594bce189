#pragma once

// The object model through which a movie is put together: a movie of
// frames, each placing objects at depths; an image object can carry action
// lists that run on a button event. Written from the published SWF format.

#include "swf/actions.h"
#include "swf/conditions.h"
#include "swf/picture.h"
#include "swf/units.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace swf {

class SWFAction {
public:
    explicit SWFAction(EActionCondition condition) : condition_(condition) {}

    void PushString(const QString &text);
    // Pushes name and value, then assigns: the stack is left as it was.
    void SetVariable(const QString &name, const QString &value);
    void SetTarget(const QString &target);
    // One byte of action. A code from FirstActionWithBody on starts a record
    // whose body the following calls supply; ActionGetURL2 (154) takes one
    // flag byte.
    void SingleAction(std::uint8_t code);

    [[nodiscard]] EActionCondition condition() const { return condition_; }
    // The finished list. An ActionGetURL2 still waiting for its byte is a
    // programmer's error.
    [[nodiscard]] const std::vector<Action> &actions() const;
    [[nodiscard]] QByteArray encoded() const { return encodeActions(actions()); }

private:
    EActionCondition condition_;
    std::vector<Action> actions_;
    bool awaitingGetUrlFlags_ = false;
};

class SWFObject {
public:
    virtual ~SWFObject() = default;

    void AddAction(const SWFAction &action) { actions_.push_back(action); }

    [[nodiscard]] const std::vector<SWFAction> &actions() const { return actions_; }
    [[nodiscard]] QPointF position() const { return position_; }
    [[nodiscard]] const std::shared_ptr<const Picture> &picture() const { return picture_; }

protected:
    SWFObject(QPointF position, std::shared_ptr<const Picture> picture)
        : position_(position), picture_(std::move(picture))
    {
    }

private:
    QPointF position_;
    std::shared_ptr<const Picture> picture_;
    std::vector<SWFAction> actions_;
};

// A JPEG or GIF picture at its own size, top-left corner at position
// (pixels). The file is read and checked here: a picture that cannot be
// shown throws Error naming the file and the reason.
class SWFImage : public SWFObject {
public:
    SWFImage(QPointF position, const QString &picturePath);
    // A picture read already.
    SWFImage(QPointF position, std::shared_ptr<const Picture> picture) : SWFObject(position, std::move(picture)) {}

    [[nodiscard]] int width() const { return picture()->width; }
    [[nodiscard]] int height() const { return picture()->height; }
};

class SWFMovie;

class SWFFrame {
public:
    // The movie as the writer passes it; unused, as the movie AddFrame adds the frame to writes it.
    explicit SWFFrame(const SWFMovie &movie);

    // depth: 1 to 65535.
    void AddObject(const SWFObject &object, std::int32_t depth);

    struct Placement {
        std::shared_ptr<const Picture> picture;
        QPointF position;
        std::vector<SWFAction> actions;
        std::uint16_t depth;
    };
    [[nodiscard]] const std::vector<Placement> &placements() const { return placements_; }

private:
    std::vector<Placement> placements_;
};

class SWFMovie {
public:
    static constexpr std::uint8_t Version = 8;

    // width and height in pixels, frameRate per second.
    SWFMovie(std::int32_t width, std::int32_t height, double frameRate, Rgb background);

    void AddFrame(const SWFFrame &frame) { frames_.push_back(frame); }

    // The whole file. Small movies are stored compressed when that is smaller.
    [[nodiscard]] QByteArray bytes() const;
    // The file uncompressed (FWS), as players see it after inflating.
    [[nodiscard]] QByteArray uncompressedBytes() const;
    // The file as CreateMovie writes it, in pieces that share a large
    // picture's bytes; joined, they are bytes().
    [[nodiscard]] std::vector<QByteArray> filePieces() const;

    // Writes the file at path, replacing what stands there atomically. On a
    // failure (throws Error naming the file and the reason) an earlier file
    // is untouched and no temporary is left behind; an existing read-only
    // file is refused and kept.
    void CreateMovie(const QString &path) const;

private:
    // beforeActions, where given, is set to the length of what comes
    // before the first button's actions (the whole movie where it has none).
    [[nodiscard]] std::vector<QByteArray> uncompressedPieces(qsizetype *beforeActions = nullptr) const;

    std::int32_t width_;
    std::int32_t height_;
    FrameRate frameRate_;
    Rgb background_;
    std::vector<SWFFrame> frames_;
};

// Movies below this size are tried deflated whole at level 9; larger ones
// hold pictures that are compressed already, and a sample of the picture's
// bytes decides how they are packed, and whether the movie is deflated.
inline constexpr qsizetype CompressionTrialLimit = 64 * 1024;

} // namespace swf
