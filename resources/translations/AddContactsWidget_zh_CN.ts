<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AddContactsWidget</name>
    <message>
        <source>Add Contacts</source>
        <translation>添加联系人</translation>
    </message>
    <message>
        <source>Please input username or email address</source>
        <translation>请输入用户名或邮箱地址</translation>
    </message>
    <message>
        <source>Remarks Name</source>
        <translation>备注名</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>可选</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>The contact could not be added</source>
        <translation>无法添加该联系人</translation>
    </message>
    <message>
        <source>This user is already one of your contacts</source>
        <translation>该用户已是您的联系人</translation>
    </message>
    <message>
        <source>You cannot add yourself as a contact</source>
        <translation>不能将自己添加为联系人</translation>
    </message>
</context>
</TS>
