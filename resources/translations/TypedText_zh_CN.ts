<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TypedText</name>
    <message>
        <source>This text was not sent: the connection to the conference did not take it. It is kept here; please send it again later</source>
        <translation>此内容未发送：与会议的连接未能接收。内容已保留在此处，请稍后重新发送</translation>
    </message>
    <message>
        <source>Some of this drawing was not sent: the connection to the conference did not take it, so the others may not see it</source>
        <translation>部分绘制内容未发送：与会议的连接未能接收，其他与会者可能看不到</translation>
    </message>
    <message>
        <source>The text holds a character that cannot be sent (%1); please remove it</source>
        <translation>内容包含无法发送的字符（%1），请删除该字符</translation>
    </message>
    <message>
        <source>The text is too long to be sent: it has %1 characters, a message may have %2; please shorten it</source>
        <translation>内容过长，无法发送：共 %1 个字符，一条消息最多 %2 个字符，请删减</translation>
    </message>
    <message>
        <source>The number takes digits only: it holds a character that is not a digit (%1); please remove it</source>
        <translation>号码只能包含数字：其中有非数字字符（%1），请删除该字符</translation>
    </message>
    <message>
        <source>The number takes at most %1 digits: it has %2; please shorten it</source>
        <translation>号码最多只能有 %1 位数字：现有 %2 位，请删减</translation>
    </message>
</context>
</TS>
