#pragma once
// Links a dataset to the controls that show it and tells them what changed.
#include <QObject>

namespace dbaccess {

class Query;
class Field;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    Query* dataSet() const { return dataSet_; }
    void setDataSet(Query* q);

signals:
    // A value of the current row changed (field is null when the whole row did).
    void dataChanged(const dbaccess::Field* field);
    // The values of one listed row (0-based, as a view lists them) were read again.
    void rowRefreshed(int viewRow);
    // The current row moved, or rows were added or removed.
    void scrolled();
    void stateChanged();
    void opened();
    void closed();

private:
    friend class Query;
    Query* dataSet_ = nullptr;
};

} // namespace dbaccess
