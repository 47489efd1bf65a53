#pragma once

// The table of message codes shown by the shared message box: status codes of
// the conference service (below 100000), the client's own questions and
// notices (100000 to 100031) and the outcomes of the client's own checks and
// calls (300002 and up). Texts are English source texts translated under the
// context "QObject". Read-only; usable from any thread.

#include <cstddef>

struct MessageCode {
    int code;
    const char *text;
};

// The rows in ascending code order, without the default row.
const MessageCode *messageCodes(std::size_t *count);
// The text of a code without a row of its own.
const char *unknownMessageText();
// Rows whose text is shown without the ",Error code:" suffix.
bool isPlainMessageCode(int code);
