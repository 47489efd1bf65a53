<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TavroUpdate</name>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Now it's the latest version</source>
        <translation>Now it's the latest version</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Current Version:</source>
        <translation>Current Version:</translation>
    </message>
    <message>
        <source>Latest Version:</source>
        <translation>Latest Version:</translation>
    </message>
    <message>
        <source>Upgrade to the latest version?</source>
        <translation>Upgrade to the latest version?</translation>
    </message>
    <message>
        <source>Upgraged</source>
        <translation>Upgraged</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Download...</source>
        <translation>Download...</translation>
    </message>
    <message>
        <source>Download completed!</source>
        <translation>Download completed!</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Download failed!Please try again</source>
        <translation>Download failed!Please try again</translation>
    </message>
    <message>
        <source>Could not reach the update server, please try again later</source>
        <translation>Could not reach the update server, please try again later</translation>
    </message>
</context>
</TS>
