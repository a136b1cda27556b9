#pragma once

// The records of the teacher news and training service as the application
// holds them: news menus and items with their replies, training courses with
// their replies and ratings, orders with consumption codes and invoices, and
// search results. Each is filled from a reply dictionary by the JSON mapper;
// a field's key is its own name unless its comment names the key. The wire
// keys "replys", "commpany", "commpanyLogo" and "commpanyId" are kept as the
// service spells them. No screen shows these yet.

#include "core/model/base_model.h"
#include "core/model/discover_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A menu (channel) of the teacher news.
struct TeacherNewsMenu {
    std::string name;
    int64_t menuId = 0; // JSON key "id"

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherNewsMenu, (), (name, menuId))

// A news item.
struct TeacherCollectNews {
    int64_t collectionNewsId = 0; // JSON key "id"
    int64_t readCount = 0;
    int64_t replyCount = 0;
    int64_t type = 0;
    int64_t senderTime = 0;
    std::vector<std::string> pictureList;
    std::string title;
    std::string desp;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherCollectNews, (), (collectionNewsId, readCount, replyCount, type, senderTime, pictureList, title, desp))

// The index page of a news menu.
struct TeacherNewsIndex {
    std::vector<std::shared_ptr<DiscoverLoopPic>> loopPictures;
    std::vector<std::shared_ptr<TeacherCollectNews>> teacherNews;
};
BOOST_DESCRIBE_STRUCT(TeacherNewsIndex, (), (loopPictures, teacherNews))

// A new reply to a news item, as sent.
struct TopicPostReplyCreateRequest {
    int64_t replyToUserId = 0;
    std::string replyToUserName;
    std::string content;
    int64_t replyToId = 0;
    int64_t score = 0;
};
BOOST_DESCRIBE_STRUCT(TopicPostReplyCreateRequest, (), (replyToUserId, replyToUserName, content, replyToId, score))

// A reply to a reply.
struct TopicPostReplySimpleDTO {
    int64_t replySimpleDTOId = 0; // JSON key "id"
    std::string content;
    bool shielded = false;
    int64_t senderId = 0;
    std::string senderName;
    int64_t replyToUserId = 0;
    std::string replyToUserName;
    int64_t tempReplyReqId = 0;
    std::string picture;
    int64_t senderTime = 0;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPostReplySimpleDTO, (), (replySimpleDTOId, content, shielded, senderId, senderName, replyToUserId, replyToUserName, tempReplyReqId, picture, senderTime))

// A reply to a news item with its answers.
struct TopicPostReplyResponse {
    int64_t replyReqId = 0; // JSON key "id"
    int64_t likeCount = 0;
    int64_t createTime = 0;
    bool shielded = false;
    int64_t index = 0;
    std::string content;
    int64_t senderId = 0;
    bool liked = false;
    std::string senderName;
    std::string senderPicture;
    std::vector<std::shared_ptr<TopicPostReplySimpleDTO>> replySimples;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPostReplyResponse, (), (replyReqId, likeCount, createTime, shielded, index, content, senderId, liked, senderName, senderPicture, replySimples))

// A menu of the training courses (no identity field; isSelected is display state).
struct TeacherTrainMenu {
    std::string code;
    std::string name;
    bool isSelected = false;
};
BOOST_DESCRIBE_STRUCT(TeacherTrainMenu, (), (code, name, isSelected))

// A training course in a list.
struct TeacherTrainSimpleDTO {
    int64_t trainCourseId = 0; // JSON key "id"
    std::string channelName;
    double fee = 0;
    std::string trainDate;
    std::string city;
    std::string cover;
    double discountPrice = 0;
    bool certificated = false;
    std::string originalPrice;
    std::string presentPrice;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherTrainSimpleDTO, (), (trainCourseId, channelName, fee, trainDate, city, cover, discountPrice, certificated, originalPrice, presentPrice))

// The index page of a training menu.
struct TeacherTrainIndex {
    std::vector<std::shared_ptr<DiscoverLoopPic>> loopPictures;
    std::vector<std::shared_ptr<TeacherTrainSimpleDTO>> teacherTrains;
};
BOOST_DESCRIBE_STRUCT(TeacherTrainIndex, (), (loopPictures, teacherTrains))

// A reply to a training course, with a rating.
struct TeacherTrainReplyResponse {
    int64_t replyId = 0; // JSON key "id"
    std::string content;
    int64_t createTime = 0;
    int64_t senderId = 0;
    std::string senderName;
    std::string senderPicture;
    int32_t score = 0;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherTrainReplyResponse, (), (replyId, content, createTime, senderId, senderName, senderPicture, score))

// The detail of a training course; the wire spells "replys" and "commpany" so.
struct TeacherTrainDetail {
    int64_t trainCourseId = 0; // JSON key "id"
    std::string trainDate;
    std::string address;
    std::string priceDesp;
    std::string cellphone;
    bool canApply = false;
    bool canReply = false;
    std::string commpany;
    std::string commpanyLogo;
    int64_t commpanyId = 0;
    std::vector<std::shared_ptr<TeacherTrainReplyResponse>> replys;
    std::string trainHeaderUrl;
    std::string city;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherTrainDetail, (), (trainCourseId, trainDate, address, priceDesp, cellphone, canApply, canReply, commpany, commpanyLogo, commpanyId, replys, trainHeaderUrl, city))

// A course of one training company.
struct TrainCompanyCourse {
    int64_t trainId = 0; // JSON key "id"
    std::string title;
    std::string replyDesp;
    std::string status;
    int64_t startTime = 0;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TrainCompanyCourse, (), (trainId, title, replyDesp, status, startTime))

// Invoice details.
struct TrainInvoiceInfo {
    std::string userName;
    std::string cellphone;
    std::string address;
    std::string invoice;
};
BOOST_DESCRIBE_STRUCT(TrainInvoiceInfo, (), (userName, cellphone, address, invoice))

// What the user is about to order for a course (opened is display state).
struct TeacherTrainOrderResponse {
    int64_t trainOrderId = 0; // JSON key "id"
    std::string trainName;
    std::string trainDate;
    std::string priceDesp;
    std::string commpany;
    std::string address;
    double price = 0;
    std::shared_ptr<TrainInvoiceInfo> invoiceInfo;
    bool opened = false;
    int32_t maxBuyCount = 0;

    static const KeyTable& replacedKeyFromPropertyName();

    bool isOpened() const { return opened; }
};
BOOST_DESCRIBE_STRUCT(TeacherTrainOrderResponse, (), (trainOrderId, trainName, trainDate, priceDesp, commpany, address, price, invoiceInfo, opened, maxBuyCount))

// An order as sent.
struct TeacherTrainOrderCreateRequest {
    bool invoiced = false;
    std::shared_ptr<TrainInvoiceInfo> invoiceInfo;
    int32_t quantity = 0;
    std::string paymentPlatform;
};
BOOST_DESCRIBE_STRUCT(TeacherTrainOrderCreateRequest, (), (invoiced, invoiceInfo, quantity, paymentPlatform))

// Display state of the group of payment platforms on the order page.
struct PaymentAgencyHeaderGroups {
    bool opened = false;

    bool isOpened() const { return opened; }
};
BOOST_DESCRIBE_STRUCT(PaymentAgencyHeaderGroups, (), (opened))

// One of the user's training orders in a list.
struct UserTrainOrder {
    int64_t trainOrderId = 0; // JSON key "id"
    int64_t trainId = 0;
    bool canReply = false;
    int64_t score = 0;
    std::string title;
    std::string consumptionCode;
    std::string trainDate;
    std::string address;
    std::string status;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(UserTrainOrder, (), (trainOrderId, trainId, canReply, score, title, consumptionCode, trainDate, address, status))

// One consumption code (a place bought).
struct ConsumptionCode {
    std::string code;
    int64_t status = 0;
};
BOOST_DESCRIBE_STRUCT(ConsumptionCode, (), (code, status))

// The detail of one order.
struct UserTrainOrderDetail {
    int64_t orderDetailId = 0; // JSON key "id"
    bool canRefund = false;
    bool invoiced = false;
    int64_t payTime = 0;
    std::string title;
    std::string trainDate;
    std::string address;
    std::string priceDesp;
    std::string status;
    std::string cellphone;
    std::vector<std::shared_ptr<ConsumptionCode>> consumptionCodes;
    std::shared_ptr<TrainInvoiceInfo> invoiceInfo;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(UserTrainOrderDetail, (), (orderDetailId, canRefund, invoiced, payTime, title, trainDate, address, priceDesp, status, cellphone, consumptionCodes, invoiceInfo))

// What the user sees after a successful payment.
struct UserTrainOrderPaySucceed {
    std::vector<std::shared_ptr<ConsumptionCode>> consumptionCodes;
    int64_t trainId = 0;
    std::string title;
    std::string trainDate;
    std::string priceDesp;
    int64_t payTime = 0;
};
BOOST_DESCRIBE_STRUCT(UserTrainOrderPaySucceed, (), (consumptionCodes, trainId, title, trainDate, priceDesp, payTime))

// A course found by a search.
struct TeacherTrainSearch {
    int64_t searchTrainId = 0; // JSON key "id"
    double discountPrice = 0;
    std::string title;
    std::string trainDate;
    std::string cover;
    std::string city;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherTrainSearch, (), (searchTrainId, discountPrice, title, trainDate, cover, city))

// A news item found by a search.
struct TeacherNewsSearch {
    int64_t searchNewsId = 0; // JSON key "id"
    int64_t readCount = 0;
    int64_t replyCount = 0;
    std::string title;
    std::string desp;
    std::string picture;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherNewsSearch, (), (searchNewsId, readCount, replyCount, title, desp, picture))

// The result of one search.
struct TeacherSearchResponse {
    std::vector<std::shared_ptr<TeacherTrainSearch>> trainSearchs;
    std::vector<std::shared_ptr<TeacherNewsSearch>> newsSearchs;
};
BOOST_DESCRIBE_STRUCT(TeacherSearchResponse, (), (trainSearchs, newsSearchs))
}
