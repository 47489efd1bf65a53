<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QCallSipWidget</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CallPhone</source>
        <translation>CallPhone</translation>
    </message>
    <message>
        <source>CallSip</source>
        <translation>CallSip</translation>
    </message>
    <message>
        <source>Please input the phone number</source>
        <translation>Please input the phone number</translation>
    </message>
    <message>
        <source>Dial the fixed number, please add area code</source>
        <translation>Dial the fixed number, please add area code</translation>
    </message>
    <message>
        <source>e.g. 01012345678</source>
        <translation>e.g. 01012345678</translation>
    </message>
    <message>
        <source>Please input the sip number</source>
        <translation>Please input the sip number</translation>
    </message>
</context>
</TS>
