<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>Runing</source>
        <translation>Runing</translation>
    </message>
    <message>
        <source>Shared links has been copied to the clipboard</source>
        <translation>Shared links has been copied to the clipboard</translation>
    </message>
</context>
</TS>
