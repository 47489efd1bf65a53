<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ScreenShareWidget</name>
    <message>
        <source>Screen Share</source>
        <translation>Screen Share</translation>
    </message>
    <message>
        <source>Desktop Screen</source>
        <translation>Desktop Screen</translation>
    </message>
    <message>
        <source>Application Window</source>
        <translation>Application Window</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>*Some applications are not open yet</source>
        <translation>*Some applications are not open yet</translation>
    </message>
</context>
</TS>
