<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TypedText</name>
    <message>
        <source>This text was not sent: the connection to the conference did not take it. It is kept here; please send it again later</source>
        <translation>This text was not sent: the connection to the conference did not take it. It is kept here; please send it again later</translation>
    </message>
    <message>
        <source>Some of this drawing was not sent: the connection to the conference did not take it, so the others may not see it</source>
        <translation>Some of this drawing was not sent: the connection to the conference did not take it, so the others may not see it</translation>
    </message>
    <message>
        <source>The text holds a character that cannot be sent (%1); please remove it</source>
        <translation>The text holds a character that cannot be sent (%1); please remove it</translation>
    </message>
    <message>
        <source>The text is too long to be sent: it has %1 characters, a message may have %2; please shorten it</source>
        <translation>The text is too long to be sent: it has %1 characters, a message may have %2; please shorten it</translation>
    </message>
    <message>
        <source>The number takes digits only: it holds a character that is not a digit (%1); please remove it</source>
        <translation>The number takes digits only: it holds a character that is not a digit (%1); please remove it</translation>
    </message>
    <message>
        <source>The number takes at most %1 digits: it has %2; please shorten it</source>
        <translation>The number takes at most %1 digits: it has %2; please shorten it</translation>
    </message>
</context>
</TS>
