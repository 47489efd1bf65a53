// Reading the service's JSON answers: the status rule and the records.
//
// Conversions follow JsonCpp's as* rules (a number read as text gives its
// decimal text, true read as an int gives 1, ...). A value of a shape those
// rules refuse makes the whole answer unusable: the readers below throw
// WrongShape (or JsonCpp's own exception), and the REST client turns that into
// a failure without touching any record.
#pragma once

#include "TavroHttpSdkInterface.h"

#include <json/json.h>

#include <stdexcept>
#include <string>

namespace tavro_http {

struct WrongShape : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Answer {
    bool parsed = false; // the body is a complete JSON document
    int status = 0;      // "mcode" when present and not null, else "code"; 0 when unreadable
    std::string problem; // why the status reads 0, for the log (empty when it was read)
    Json::Value root;
};

// Parses the body and takes its status. Never throws.
Answer readAnswer(const std::string &body);

// Member lookup: null for an absent member or a null value; WrongShape when
// value is neither null nor an object.
const Json::Value &member(const Json::Value &value, const char *key);

// Payload readers; each builds a new record and throws on a wrong shape.
login_info readLoginInfo(const Json::Value &obj);
conference_info readConferenceInfo(const Json::Value &obj);
conference_item readConferenceItem(const Json::Value &obj);
conferences readConferences(const Json::Value &root); // reads "msg" and "obj"
conference_contacts readContacts(const Json::Value &obj);
account_info readAccountInfo(const Json::Value &obj);
recording_info readRecordingInfo(const Json::Value &obj);

// The decimal value of the leading digits of text (after blanks and an
// optional sign); 0 when there are none; clamped to the int range.
int leadingInt(const std::string &text);

} // namespace tavro_http
