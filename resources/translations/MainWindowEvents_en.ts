<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n chat message(s) sent since %1 may not have arrived; their text is on the clipboard:</source>
        <translation>
            <numerusform>%n chat message sent since %1 may not have arrived; its text is on the clipboard:</numerusform>
            <numerusform>%n chat messages sent since %1 may not have arrived; their text is on the clipboard:</numerusform>
        </translation>
    </message>
</context>
</TS>
