// The program's document: it holds no data; the main view does all the work.
#pragma once

#include <QString>

class CKUVDoc {
public:
    // The document name and file type of the program.
    static constexpr const char* kDocumentName = "KUV";
    static constexpr const char* kFileType = "KUV.Document";

    bool OnNewDocument() { return true; }
    void Serialize() {}
};
