<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QNoticeWidget</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>new participant comes into conference</source>
        <translation>new participant comes into conference</translation>
    </message>
    <message>
        <source>participant leaves from conference</source>
        <translation>participant leaves from conference</translation>
    </message>
    <message>
        <source>update master screen success</source>
        <translation>update master screen success</translation>
    </message>
    <message>
        <source>You are moderator now</source>
        <translation>You are moderator now</translation>
    </message>
    <message>
        <source>grant moderator success</source>
        <translation>grant moderator success</translation>
    </message>
    <message>
        <source>lock conference success</source>
        <translation>lock conference success</translation>
    </message>
    <message>
        <source>unlock conference success</source>
        <translation>unlock conference success</translation>
    </message>
    <message>
        <source>kick out participant success</source>
        <translation>kick out participant success</translation>
    </message>
    <message>
        <source>Lost morderator,conference will be close in 5 mins</source>
        <translation>Lost morderator,conference will be close in 5 mins</translation>
    </message>
    <message>
        <source>mute conference audio</source>
        <translation>mute conference audio</translation>
    </message>
    <message>
        <source>unmute conference audio</source>
        <translation>unmute conference audio</translation>
    </message>
    <message>
        <source>mute conference video</source>
        <translation>mute conference video</translation>
    </message>
    <message>
        <source>unmute conference video</source>
        <translation>unmute conference video</translation>
    </message>
    <message>
        <source>The shared window was closed: sharing has ended</source>
        <translation>The shared window was closed: sharing has ended</translation>
    </message>
</context>
</TS>
