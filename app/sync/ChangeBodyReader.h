#pragma once

#include "sync/PullResponse.h"
#include "sync/PushRequest.h"

#include <QByteArrayView>

// Reads the bodies that carry changes straight from their UTF-8 text, without building a JSON
// document first: a push batch or a pull page is a few hundred kilobytes, and a new device reads
// a whole branch's feed page by page. What they take, they read as `PushRequest::fromJson` and
// `PullResponse::fromJson` of `readJsonObject(body)` do (numbers with a whole value within 64 bits
// as integers, a later duplicate member winning, a lone surrogate escape kept); they refuse all
// that refuses, and also what that tolerates but is no JSON: raw control characters in strings,
// unknown escapes, a byte-order mark, numbers such as "1." or ".5". Refusals throw FormatError.
// Changes' data come in the body's order.
[[nodiscard]] PushRequest readPushRequest(QByteArrayView utf8);
[[nodiscard]] PullResponse readPullResponse(QByteArrayView utf8);
