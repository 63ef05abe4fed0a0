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
    return TSqlPart(TSqlPart::Kind::Own, TPatData::Quote(text).toStdString(), {});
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

void TPatData::ExecUtf8(const std::string& sql) {
    requireOpen();
    if (BeforeStatement) BeforeStatement(sql);
    FDatabase->Execute(sql);
}

}  // namespace galv
