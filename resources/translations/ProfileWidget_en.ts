<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ProfileWidget</name>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>UserName</translation>
    </message>
    <message>
        <source>Telphone</source>
        <translation>Telphone</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>No web browser could be started. To edit your profile, open %1 in a browser.</source>
        <translation>No web browser could be started. To edit your profile, open %1 in a browser.</translation>
    </message>
</context>
</TS>
