<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QConferenceDelayWidget</name>
    <message>
        <source>Conference Delay</source>
        <translation>Conference Delay</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>The conference room will be closed in 15 minutes</source>
        <translation>The conference room will be closed in 15 minutes</translation>
    </message>
    <message>
        <source>The conference room will be closed in 10 minutes</source>
        <translation>The conference room will be closed in 10 minutes</translation>
    </message>
    <message>
        <source>The conference room will be closed in 5 minutes</source>
        <translation>The conference room will be closed in 5 minutes</translation>
    </message>
    <message>
        <source>whether to delay conference time(minute)</source>
        <translation>whether to delay conference time(minute)</translation>
    </message>
</context>
</TS>
