// Jingle requests from the focus: session-initiate, source-add, source-remove.
//
// Not available yet: this file holds temporary bodies that log and refuse.
#include <glog/logging.h>

#include "TavroRtcSignal.h"

bool TavroRtcSignal::HandleJingle(const tinyxml2::XMLDocument &doc, const std::string &)
{
    const tinyxml2::XMLElement *iq = doc.FirstChildElement("iq");
    if (!iq || !iq->FirstChildElement("jingle")) {
        return false;
    }
    LOG(INFO) << "HandleJingle: Jingle handling not available yet, stanza dropped";
    return true;
}

int TavroRtcSignal::SessionInitToSDP(const std::string &, std::string &)
{
    LOG(WARNING) << "SessionInitToSDP: not available yet";
    return -1;
}

int TavroRtcSignal::ParseSourceAdd(const std::string &, std::vector<source_info> &)
{
    LOG(WARNING) << "ParseSourceAdd: not available yet";
    return -1;
}

int TavroRtcSignal::ParseSourceRemove(const std::string &, std::vector<source_info> &)
{
    LOG(WARNING) << "ParseSourceRemove: not available yet";
    return -1;
}

std::string TavroRtcSignal::FocusJid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_focusJid;
}
