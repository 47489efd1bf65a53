<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QGetModeratorWidget</name>
    <message>
        <source>GetModerator</source>
        <translation>GetModerator</translation>
    </message>
    <message>
        <source>Please input moderator password</source>
        <translation>Please input moderator password</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
