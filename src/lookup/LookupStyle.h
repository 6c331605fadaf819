#pragma once
// The style of a lookup: browse and pick only, or with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
