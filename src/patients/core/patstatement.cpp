// Statements built as bytes: a statement that carries object content (megabytes of a scan, a
// recording) is measured first and written once, its content as the X'..' literal, into a buffer of
// its final length, and handed to the engine as it is. No wide-character copy, no temporaries.
#include "patients/core/patdata.h"
#include "storage/services/services.h"

namespace galv {

size_t TSqlPart::Size() const {
    switch (kind_) {
        case Kind::Own: return own_.size();
        case Kind::Blob: return TVexaServices::BlobLiteralSize(view_);
        case Kind::Sql: break;
    }
    return view_.size();
}

void TSqlPart::AppendTo(std::string& out) const {
    switch (kind_) {
        case Kind::Own: out += own_; return;
        case Kind::Blob: TVexaServices::AppendBlobLiteral(out, view_); return;
        case Kind::Sql: break;
    }
    out += view_;
}

TSqlPart SqlText(const QString& text) {
    // TPatData::Quote as UTF-8, doubled in the bytes themselves: a text of megabytes is not copied as
    // wide characters on the way (a quote is one byte in UTF-8, as it is one character in the text).
    const QByteArray utf8 = text.toUtf8();
    std::string quoted;
    quoted.reserve(static_cast<size_t>(utf8.size() + utf8.count('\'')) + 2);
    quoted += '\'';
    for (const char c : utf8) {
        quoted += c;
        if (c == '\'') quoted += c;
    }
    quoted += '\'';
    return TSqlPart(TSqlPart::Kind::Own, std::move(quoted), {});
}

TSqlPart SqlBlob(std::string_view bytes) { return TSqlPart(TSqlPart::Kind::Blob, {}, bytes); }

std::string TPatData::Statement(std::initializer_list<TSqlPart> parts) {
    size_t size = 0;
    for (const TSqlPart& p : parts) size += p.Size();
    std::string sql;
    sql.reserve(size);
    for (const TSqlPart& p : parts) p.AppendTo(sql);
    return sql;
}

void TPatData::QueryUtf8(const std::string& sql, const std::function<void(TDISqlite3UniDirQuery& q)>& onRow) {
    requireOpen();
    TDISqlite3UniDirQuery q(FDatabase.get());
    q.Open(sql);
    while (!q.Eof()) {
        onRow(q);
        q.Next();
    }
}

void TPatData::ExecUtf8(const std::string& sql) {
    requireOpen();
    if (BeforeStatement) BeforeStatement(sql);
    FDatabase->Execute(sql);
}

void TPatData::InsertSearchText(const char* table, int resId, std::string plain) {
    const std::string sql = Statement({"INSERT INTO ", table, " VALUES (", resId, ", ", SqlBlob(plain), ")"});
    std::string().swap(plain);  // frees the buffer (an assignment may keep it)
    ExecUtf8(sql);
}

}  // namespace galv
