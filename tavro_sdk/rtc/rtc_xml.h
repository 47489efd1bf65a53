// XML and address helpers of the signalling library, shared by the stanza
// builders and the inbound handlers (internal; the helpers that the
// interface names stay static members of TavroRtcSignal).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <tinyxml2.h>

#include "rtc_namespaces.h"
#include "tavro_text/outside_text.h"

namespace rtc_xml {

// ---- reading ----

// The attribute's value, or empty text when the element or attribute is missing.
inline std::string Attr(const tinyxml2::XMLElement *element, const char *name)
{
    const char *value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// The element's text, or empty text.
inline std::string Text(const tinyxml2::XMLElement *element)
{
    const char *value = element ? element->GetText() : nullptr;
    return value ? value : "";
}

// The element's name, or empty text.
inline std::string Name(const tinyxml2::XMLElement *element)
{
    const char *value = element ? element->Name() : nullptr;
    return value ? value : "";
}

// tinyxml2's boolean rule: a non-zero integer or "true"; anything else false.
inline bool BoolAttribute(const tinyxml2::XMLElement *element, const char *name)
{
    bool value = false;
    return element && element->QueryBoolAttribute(name, &value) == tinyxml2::XML_SUCCESS && value;
}

// The attribute read as an integer; 0 when missing or unreadable.
inline int IntAttribute(const tinyxml2::XMLElement *element, const char *name)
{
    int value = 0;
    return element && element->QueryIntAttribute(name, &value) == tinyxml2::XML_SUCCESS ? value : 0;
}

// ---- text ----

inline bool Contains(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

inline bool StartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

using tavro_text::Clip;

// True when any of the texts holds a line break. Values that go into stanza
// attributes are refused with one: an XML parser turns them into blanks.
inline bool HasLineBreak(std::initializer_list<const std::string *> texts)
{
    for (const std::string *text : texts) {
        if (text->find_first_of("\r\n") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// True when any of the texts holds a control character (line breaks too,
// see tavro_text::HasControlCharacter). Values of the call-out and ringing
// stanzas, which come from what a user typed, are refused with one.
inline bool HasControlCharacter(std::initializer_list<const std::string *> texts)
{
    for (const std::string *text : texts) {
        if (tavro_text::HasControlCharacter(*text)) {
            return true;
        }
    }
    return false;
}

// ---- addresses ----

// The address up to its first "/" (the whole text when it has none).
inline std::string BareJid(const std::string &jid)
{
    return jid.substr(0, jid.find('/'));
}

// The text after the last "/"; empty when the address has none.
inline std::string ResourceOf(const std::string &jid)
{
    const size_t slash = jid.rfind('/');
    return slash == std::string::npos ? std::string() : jid.substr(slash + 1);
}

// A participant's identity: the text after the last "/" (the whole text when
// it has none), without a copy.
inline std::string_view ParticipantKey(const std::string &jid)
{
    const size_t slash = jid.rfind('/');
    return slash == std::string::npos ? std::string_view(jid) : std::string_view(jid).substr(slash + 1);
}

// ---- building ----

// Adds a child element with an optional xmlns and text.
inline tinyxml2::XMLElement *AddChild(tinyxml2::XMLElement *parent, const char *name, const char *ns = nullptr,
                                      const std::string *text = nullptr)
{
    tinyxml2::XMLElement *child = parent->GetDocument()->NewElement(name);
    if (ns) {
        child->SetAttribute("xmlns", ns);
    }
    if (text) {
        child->SetText(text->c_str());
    }
    parent->InsertEndChild(child);
    return child;
}

// The message element: xmlns, to, type, from (the order of the control messages).
inline tinyxml2::XMLElement *NewMessage(tinyxml2::XMLDocument &doc, const std::string &to, const char *type,
                                        const std::string &from)
{
    tinyxml2::XMLElement *message = doc.NewElement("message");
    doc.InsertEndChild(message);
    message->SetAttribute("xmlns", rtc_ns::kClient);
    message->SetAttribute("to", to.c_str());
    message->SetAttribute("type", type);
    message->SetAttribute("from", from.c_str());
    return message;
}

// The group chat element: xmlns, to, from, type "groupchat" (chat,
// whiteboard and annotation messages).
inline tinyxml2::XMLElement *NewGroupChat(tinyxml2::XMLDocument &doc, const std::string &to, const std::string &from)
{
    tinyxml2::XMLElement *message = doc.NewElement("message");
    doc.InsertEndChild(message);
    message->SetAttribute("xmlns", rtc_ns::kClient);
    message->SetAttribute("to", to.c_str());
    message->SetAttribute("from", from.c_str());
    message->SetAttribute("type", "groupchat");
    return message;
}

} // namespace rtc_xml
