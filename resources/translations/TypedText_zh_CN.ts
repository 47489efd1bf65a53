<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TypedText</name>
    <message>
        <source>The text holds a character that cannot be sent (%1); please remove it</source>
        <translation>内容包含无法发送的字符（%1），请删除该字符</translation>
    </message>
</context>
</TS>
