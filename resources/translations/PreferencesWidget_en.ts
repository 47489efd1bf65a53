<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>PreferencesWidget</name>
    <message>
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Auto start at the start of the computer</source>
        <translation>Auto start at the start of the computer</translation>
    </message>
    <message>
        <source>Automatic logon</source>
        <translation>Automatic logon</translation>
    </message>
    <message>
        <source>Automatically enter full screen mode when you start or join the meeting</source>
        <translation>Automatically enter full screen mode when you start or join the meeting</translation>
    </message>
    <message>
        <source>Automatic mute when joining the meeting</source>
        <translation>Automatic mute when joining the meeting</translation>
    </message>
    <message>
        <source>Close the camera when joining the meeting</source>
        <translation>Close the camera when joining the meeting</translation>
    </message>
    <message>
        <source>Display the offline contacts</source>
        <translation>Display the offline contacts</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>Test Speaker</source>
        <translation>Test Speaker</translation>
    </message>
    <message>
        <source>Output Level :</source>
        <translation>Output Level :</translation>
    </message>
    <message>
        <source>Output Volume :</source>
        <translation>Output Volume :</translation>
    </message>
    <message>
        <source>Micphone</source>
        <translation>Micphone</translation>
    </message>
    <message>
        <source>Please speak to your microphone.If you can't hear yout voice,select a different microphone.  </source>
        <translation>Please speak to your microphone.If you can't hear yout voice,select a different microphone.  </translation>
    </message>
    <message>
        <source>Test Micphone</source>
        <translation>Test Micphone</translation>
    </message>
    <message>
        <source>Input Level :</source>
        <translation>Input Level :</translation>
    </message>
    <message>
        <source>Input Volume :</source>
        <translation>Input Volume :</translation>
    </message>
    <message>
        <source>Automatically adjust microphone</source>
        <translation>Automatically adjust microphone</translation>
    </message>
    <message>
        <source>Camera : </source>
        <translation>Camera : </translation>
    </message>
    <message>
        <source>Video input device is occupied</source>
        <translation>Video input device is occupied</translation>
    </message>
</context>
</TS>
