<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>DetailWidget</name>
    <message>
        <source>Meet Details</source>
        <translation>Meet Details</translation>
    </message>
    <message>
        <source>Meet Title :</source>
        <translation>Meet Title :</translation>
    </message>
    <message>
        <source>Meet ID :</source>
        <translation>Meet ID :</translation>
    </message>
    <message>
        <source>Meet Time :</source>
        <translation>Meet Time :</translation>
    </message>
    <message>
        <source> Meet Duration :</source>
        <translation> Meet Duration :</translation>
    </message>
    <message>
        <source>Meet Password :</source>
        <translation>Meet Password :</translation>
    </message>
    <message>
        <source>Moderator :</source>
        <translation>Moderator :</translation>
    </message>
    <message>
        <source>Start Meeting</source>
        <translation>Start Meeting</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>Moderator Password:</source>
        <translation>Moderator Password:</translation>
    </message>
    <message>
        <source>Meet Type:</source>
        <translation>Meet Type:</translation>
    </message>
    <message>
        <source>Fixed Meeting</source>
        <translation>Fixed Meeting</translation>
    </message>
</context>
</TS>
