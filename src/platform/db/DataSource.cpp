/*
 * Keeps both ends of a link in step: the source points at a query whose list holds it until the
 * source is relinked or destroyed.
 */
#include "DataSource.h"

#include "Query.h"

#include <algorithm>

namespace dbaccess {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    setDataSet(nullptr);
}

void DataSource::setDataSet(Query* q) {
    if (q == dataSet_) return;
    if (dataSet_) {
        auto& list = dataSet_->dataSources_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    dataSet_ = q;
    if (q) q->dataSources_.push_back(this);
}

} // namespace dbaccess
