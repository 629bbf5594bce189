#pragma once

// Follows the action lists of buttons and frames: the GetURL and GetURL2
// actions they run, with the URL, the window and the variables set before,
// as far as the constants pushed tell them.

#include "swf/bytecursor.h"
#include "swf/movieinfo.h"

#include <QString>

#include <vector>

namespace swf {

// The most text (UTF-16 units of URLs, windows and fields over all entries,
// and a few for each entry and field) that a reading collects; a hostile
// file could otherwise repeat one long constant-pool string millions of times.
inline constexpr qint64 MaxInspectedText = 16 * 1024 * 1024;

class ActionReader {
public:
    // version: the movie's, which says how its strings are encoded.
    explicit ActionReader(int version) : version_(version) {}

    // Runs one action list (a button event's or a frame's) through a small
    // abstract stack of constants, appending its links to `links`. Jumps,
    // branches and calls are not followed: the records are read in order,
    // so the body of a function defined here is read where it stands.
    // Throws Refusal when an action is damaged or the text collected over
    // all lists exceeds MaxInspectedText.
    void run(ByteCursor list, const QString &condition, std::vector<ButtonLink> &links);

private:
    [[nodiscard]] ActionText pushedValue(ByteCursor &body, const std::vector<QString> &pool) const;
    [[nodiscard]] ActionText undefinedText() const;
    void addField(std::vector<std::pair<ActionText, ActionText>> &fields, qint64 &fieldsText, ActionText name,
                  ActionText value) const;
    void addLink(std::vector<ButtonLink> &links, ButtonLink link, qint64 fieldsText);

    int version_;
    qint64 text_ = 0;
};

} // namespace swf
