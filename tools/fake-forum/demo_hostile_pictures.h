#pragma once

// The main post of the demo thread with 500 pictures of every awkward shape, "{pic}" standing
// for the fake forum's picture host.
const char* demoHostilePicturesPostHtml();
