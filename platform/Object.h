#pragma once
// Root of the class families that the window library derives from its object
// class (settings, documents, views). Runtime class tests use dynamic_cast.
class CArchive;

class CObject {
public:
    virtual ~CObject() = default;
    virtual void Serialize(CArchive&) {}
};
