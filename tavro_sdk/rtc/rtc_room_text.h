// Small text and element helpers of the room, control and whiteboard code.
#pragma once

#include <initializer_list>
#include <string>

#include <tinyxml2.h>

namespace rtc_room {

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

inline bool Contains(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

inline bool StartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The address up to its first "/" (the whole text when it has none).
inline std::string BareJid(const std::string &jid)
{
    return jid.substr(0, jid.find('/'));
}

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

} // namespace rtc_room
