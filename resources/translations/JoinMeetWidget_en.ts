<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>JoinMeetWidget</name>
    <message>
        <source>Join Conference</source>
        <translation>Join Conference</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Please input meet number</source>
        <translation>Please input meet number</translation>
    </message>
    <message>
        <source>Please input meet password(Optional)</source>
        <translation>Please input meet password(Optional)</translation>
    </message>
</context>
</TS>
