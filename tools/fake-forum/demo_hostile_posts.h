#pragma once

// Posts that a careless renderer would choke on, for the demo forum's two hostile threads:
// a 5 MB article answered by one unbroken word of a million letters; and a post whose replies
// hold a dice with 100,000 results, details nested 10,000 deep and a card with a 5,000
// character title, tables nested 100,000 deep and 300,000 paragraph ends without a paragraph.
// Each text is made once and lives as long as the program.
const char* demoHostileLongArticleHtml();
const char* demoHostileUnbrokenWordHtml();
const char* demoHostileDiceHtml();
const char* demoHostileNestedDetailsHtml();
const char* demoHostileCardTitleHtml();
const char* demoHostileNestedTablesHtml();
const char* demoHostileStrayParagraphEndsHtml();
