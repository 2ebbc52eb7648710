#pragma once

class ReplyLightRecordDao;

// The replies the current user has lit from this program.
class ReplyLightRecordService {
public:
    explicit ReplyLightRecordService(ReplyLightRecordDao& dao)
        : m_dao(dao)
    {}

protected:
    ReplyLightRecordDao& m_dao;
};
