<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AVCheckWidget</name>
    <message>
        <source>AVCheckWidget</source>
        <translation>AVCheckWidget</translation>
    </message>
    <message>
        <source>Micphone</source>
        <translation>Micphone</translation>
    </message>
    <message>
        <source>Playout</source>
        <translation>Playout</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
</context>
</TS>
