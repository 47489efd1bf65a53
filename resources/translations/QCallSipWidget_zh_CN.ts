<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QCallSipWidget</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>CallPhone</source>
        <translation>呼叫电话</translation>
    </message>
    <message>
        <source>CallSip</source>
        <translation>呼叫视频终端</translation>
    </message>
    <message>
        <source>Please input the phone number</source>
        <translation>请输入电话号码</translation>
    </message>
    <message>
        <source>Dial the fixed number, please add area code</source>
        <translation>拨打固定电话，请加区号</translation>
    </message>
    <message>
        <source>e.g. 01012345678</source>
        <translation>例如：01012345678</translation>
    </message>
    <message>
        <source>Please input the sip number</source>
        <translation>请输入SIP号码</translation>
    </message>
</context>
</TS>
