<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>RingingWidget</name>
    <message>
        <source>Ringing</source>
        <translation>Ringing</translation>
    </message>
    <message>
        <source>Hang up</source>
        <translation>Hang up</translation>
    </message>
    <message>
        <source>Calling </source>
        <translation>Calling </translation>
    </message>
    <message>
        <source>,Please waiting...</source>
        <translation>,Please waiting..</translation>
    </message>
    <message>
        <source>is busy,Please ring later</source>
        <translation>is busy,Please ring later</translation>
    </message>
    <message>
        <source>is rejected,Please ring later</source>
        <translation>is rejected,Please ring later</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
