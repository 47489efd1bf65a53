// What a received annotation message asks of the conference window: a pure
// reading of the action word and its data into one record, which the window
// then applies to its annotation layer. No state; GUI thread only (plain Qt
// values).
//
// The action words are compared as the room sends them (case-sensitive,
// "contains"): "create" (a sharer opened its layer; data "WIDTHxHEIGHT"),
// "message" (data a drawing message, see DrawMessage.h) and "destroy".
// The callback bridge has already dropped the room's echo of our own
// messages, so every message here is another participant's, whatever this
// client shares or draws itself (the window routes drawings to the viewer's
// layer only). Ignored here: a "create" without "x" or with a side not
// within 1..65535; a replayed text ("init Text"); whatever
// DrawMessage::readDrawMessage ignores.
#pragma once

#include "DrawMessage.h"

#include <string>

namespace AnnotateEvents {

enum class Kind { None, Create, Stroke, Text, Clear, GetInit, Destroy };

struct Event {
    Kind kind = Kind::None;
    int width = 0;                // Create: the sharer's layer size
    int height = 0;               // Create
    DrawMessage::DrawRecord draw; // Stroke and Text
};

// "WIDTHxHEIGHT": each side the value of its leading digits; false without
// "x", or for a side that is not within 1..65535.
bool readSize(const std::string &text, int *width, int *height);

Event read(const std::string &action, const std::string &data);

} // namespace AnnotateEvents
