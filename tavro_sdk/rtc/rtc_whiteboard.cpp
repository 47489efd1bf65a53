// Whiteboard and annotation messages.
//
// Not available yet: this file holds temporary bodies that log and refuse.
#include <glog/logging.h>

#include "TavroRtcSignal.h"

int TavroRtcSignal::SendWhiteboard(const std::string &, const std::string &, const std::string &)
{
    LOG(WARNING) << "RtcSDK SendWhiteboard== not available yet";
    return -1;
}

int TavroRtcSignal::SendAnnotate(const std::string &, const std::string &, const std::string &, const std::string &)
{
    LOG(WARNING) << "====RtcSDK SendAnnotate==== not available yet";
    return -1;
}

bool TavroRtcSignal::HandleAppShare(const tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *message = doc.FirstChildElement("message");
    if (!message || (!message->FirstChildElement("appshare") && !message->FirstChildElement("annotate"))) {
        return false;
    }
    LOG(INFO) << "HandleAppShare: whiteboard and annotation not available yet, stanza dropped";
    return true;
}

std::string TavroRtcSignal::WrapDrawMessage(const std::string &, const std::string &, const std::string &)
{
    LOG(WARNING) << "WrapDrawMessage: not available yet";
    return std::string();
}
