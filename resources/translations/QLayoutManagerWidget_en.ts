<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QLayoutManagerWidget</name>
    <message>
        <source>LayoutManager</source>
        <translation>LayoutManager</translation>
    </message>
    <message>
        <source>Surround</source>
        <translation>Surround</translation>
    </message>
    <message>
        <source>Tiles</source>
        <translation>Tiles</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>masterScreen</source>
        <translation>masterScreen</translation>
    </message>
</context>
</TS>
