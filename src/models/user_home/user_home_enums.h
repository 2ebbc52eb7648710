#pragma once

#include <QString>

// The list that UserHomeService::loadThreadsPage reads.
enum class ThreadListType { post, recommend };

enum class FollowStatus { following, notFollowed, self };

enum class Gender { female, male, unknown };

// The tabs of a user home.
enum class DisplayStatus { threads, replies, recommends };

// "ThreadListType.post" and so on: the type's name, a point and the value's name.
QString toText(ThreadListType value);
QString toText(FollowStatus value);
QString toText(Gender value);
QString toText(DisplayStatus value);
