<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CSlicer</name>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 meter(s)</source>
        <translation>
            <numerusform>%1 meter</numerusform>
            <numerusform>%1 meters</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 gram(s)</source>
        <translation>
            <numerusform>%1 gram</numerusform>
            <numerusform>%1 grams</numerusform>
        </translation>
    </message>
</context>
</TS>
