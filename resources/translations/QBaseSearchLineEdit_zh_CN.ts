<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QBaseSearchLineEdit</name>
    <message>
        <source>contacts search</source>
        <translation>搜索联系人</translation>
    </message>
</context>
</TS>
