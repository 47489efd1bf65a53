<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MeetSetWidget</name>
    <message>
        <source>Personal conference setting</source>
        <translation>Personal conference setting</translation>
    </message>
    <message>
        <source>Meet ID :</source>
        <translation>Meet ID :</translation>
    </message>
    <message>
        <source>Meet Password :</source>
        <translation>Meet Password :</translation>
    </message>
    <message>
        <source>Moderator Password :</source>
        <translation>Moderator Password :</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>Commit</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Please input 4-8 digit password</source>
        <translation>Please input 4-8 digit password</translation>
    </message>
    <message>
        <source>Random Generation</source>
        <translation>Random Generation</translation>
    </message>
</context>
</TS>
