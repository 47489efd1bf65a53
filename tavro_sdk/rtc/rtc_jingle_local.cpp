// The client's own Jingle messages: session-accept, transport-info, and the
// source-add and source-remove of the local screen stream.
//
// Not available yet: this file holds temporary bodies that log and refuse.
#include <glog/logging.h>

#include "TavroRtcSignal.h"

int TavroRtcSignal::SendSourceAdd(const std::string &, const std::string &)
{
    LOG(WARNING) << "RtcSDK SendSourceAdd== not available yet";
    return -1;
}

int TavroRtcSignal::SendSourceRemove(const std::string &)
{
    LOG(WARNING) << "RtcSDK SendSourceRemove== not available yet";
    return -1;
}

int TavroRtcSignal::SendSessionAccept(const std::string &)
{
    LOG(WARNING) << "RtcSDK SendSessionAccept== not available yet";
    return -1;
}

int TavroRtcSignal::SendICE(const std::string &, int, const std::string &, const std::string &, const std::string &,
                            const std::string &)
{
    LOG(WARNING) << "RtcSDK SendICE === not available yet";
    return -1;
}

int TavroRtcSignal::SDPToSessionAccept(const std::string &, std::string &)
{
    LOG(WARNING) << "SDPToSessionAccept: not available yet";
    return -1;
}

int TavroRtcSignal::SDPToTransportInfo(const std::string &, std::string &, const std::string &, const std::string &,
                                       const std::string &, const std::string &)
{
    LOG(WARNING) << "SDPToTransportInfo: not available yet";
    return 0;
}

bool TavroRtcSignal::FindLocalSource(const std::string &, source_info &) const
{
    LOG(WARNING) << "FindLocalSource: not available yet";
    return false;
}

std::vector<std::string> TavroRtcSignal::SplitString(const std::string &, const std::string &)
{
    LOG(WARNING) << "SplitString: not available yet";
    return {};
}
