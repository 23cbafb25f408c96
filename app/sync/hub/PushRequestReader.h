#pragma once

#include "sync/PushRequest.h"

#include <QByteArrayView>

// Reads a push body straight from its UTF-8 text into a PushRequest, without building a JSON
// document first: the hub's busiest route reads a few hundred kilobytes per batch. What it takes,
// it reads as `PushRequest::fromJson(readJsonObject(body))` does (numbers with a whole value
// within 64 bits as integers, a later duplicate member winning, a lone surrogate escape kept);
// it refuses all that refuses, and also what that tolerates but is no JSON: raw control
// characters in strings, unknown escapes, a byte-order mark, numbers such as "1." or ".5".
// Refusals throw FormatError. Changes' data come in the body's order.
[[nodiscard]] PushRequest readPushRequest(QByteArrayView utf8);
